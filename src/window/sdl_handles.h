// Owners of SDL's handles: a window, a renderer, a texture each destroyed with their owner,
// and the video subsystem quit with its own. reset() lets go of a handle before it destroys
// it, so a teardown cut short and run again (an X error ends the process from inside SDL,
// and the exit tears down once more) destroys nothing twice.
#pragma once

#include <SDL.h>

#include <memory>
#include <utility>

namespace chroma {

struct SdlDestroy {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

using WindowHandle = std::unique_ptr<SDL_Window, SdlDestroy>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDestroy>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDestroy>;

// SDL's video subsystem, started by Start and quit by Quit or the owner's end.
class SdlVideo {
 public:
  SdlVideo() = default;
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  ~SdlVideo() { Quit(); }

  // False with SDL_GetError() telling why.
  bool Start() {
    started_ = SDL_Init(SDL_INIT_VIDEO) == 0;
    return started_;
  }
  void Quit() {
    if (std::exchange(started_, false)) SDL_Quit();
  }

 private:
  bool started_ = false;
};

}  // namespace chroma
