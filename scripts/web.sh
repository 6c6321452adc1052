#!/usr/bin/env bash
# Builds the web page into build-web/site/ (installing Debian's emscripten first when it is
# missing). With --serve it then serves the page on 127.0.0.1 and prints the address.
#   scripts/web.sh [--serve [PORT]]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web  # cmake, ninja, the font, a host compiler and zlib for the font tool, emscripten
# Debian's emscripten runs offline with its Node modules from the system.
export NODE_PATH=/usr/share/nodejs
mkdir -p build-web
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web
echo "built build-web/site/"
if [[ "${1:-}" == "--serve" ]]; then
  port="${2:-8318}"
  echo "serving http://127.0.0.1:${port}/index.html  (Ctrl+C to stop)"
  exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
fi
