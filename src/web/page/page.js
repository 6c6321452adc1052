// The page around the program: the query string as the program's command line, the flash
// notice and the choice of --calm, the canvas, the keys, the console lines left at the end,
// and the self-test (?textures).
"use strict";

// The words of the query that belong to the page, not to the program: the self-test's, and
// "calm" and "ui", which decide --calm (calmChoice).
const pageWords = ["textures", "report", "calm", "ui"];

// ?Mirror=2&Palette=Bars&seed=5&fullscreen: a capitalised name is a setting (Mirror:2), any
// other an option (--seed=5, --fullscreen).
function commandLine(search) {
  const args = [];
  for (const part of search.replace(/^\?/, "").split("&")) {
    if (part === "") continue;
    const eq = part.indexOf("=");
    const name = decodeURIComponent((eq < 0 ? part : part.slice(0, eq)).replace(/\+/g, " "));
    const value = eq < 0 ? null : decodeURIComponent(part.slice(eq + 1).replace(/\+/g, " "));
    if (pageWords.includes(name)) continue;
    if (/^[A-Z]/.test(name)) args.push(name + ":" + (value === null ? "" : value));
    else args.push("--" + name + (value === null ? "" : "=" + value));
  }
  return args;
}

// SHA-256 of a byte array, as lower-case hex (crypto.subtle needs a secure origin; this does not).
function sha256(bytes) {
  const k = new Uint32Array([
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2]);
  const h = new Uint32Array([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]);
  const length = bytes.length;
  const padded = new Uint8Array(((length + 9 + 63) >> 6) << 6);
  padded.set(bytes);
  padded[length] = 0x80;
  const view = new DataView(padded.buffer);
  view.setUint32(padded.length - 8, Math.floor(length / 0x20000000));
  view.setUint32(padded.length - 4, (length << 3) >>> 0);
  const w = new Uint32Array(64);
  const rotr = (x, n) => (x >>> n) | (x << (32 - n));
  for (let block = 0; block < padded.length; block += 64) {
    for (let i = 0; i < 16; ++i) w[i] = view.getUint32(block + 4 * i);
    for (let i = 16; i < 64; ++i) {
      const s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >>> 3);
      const s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >>> 10);
      w[i] = (w[i - 16] + s0 + w[i - 7] + s1) >>> 0;
    }
    let [a, b, c, d, e, f, g, hh] = h;
    for (let i = 0; i < 64; ++i) {
      const t1 = (hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i]) >>> 0;
      const t2 = ((rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) >>> 0;
      hh = g; g = f; f = e; e = (d + t1) >>> 0; d = c; c = b; b = a; a = (t1 + t2) >>> 0;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
  }
  return Array.from(h, (x) => x.toString(16).padStart(8, "0")).join("");
}

// Whether the show runs with --calm: "on", "off" or "ask" (the notice asks first).
// - The browser's reduced motion wins over everything: whoever set it has said so for
//   themselves, while a link is somebody else's word.
// - Then the link: calm=0 is off, calm=1 (or any other value) on.
// - Then an embed (ui=0): nobody in front of it has chosen anything, so on.
// - Then the answer given to the notice before in this browser ("on" or "off").
// A link the page ever hands out (a "copy link", say) must never carry calm=0, even when
// this run has it: the next visitor has not chosen it. It may carry calm=1.
function calmChoice(query, reducedMotion, remembered) {
  if (reducedMotion) return "on";
  if (query.has("calm")) return query.get("calm") === "0" ? "off" : "on";
  if (query.get("ui") === "0") return "on";
  if (remembered === "on" || remembered === "off") return remembered;
  return "ask";
}

// The answer to the notice, kept in this browser (where storage is refused, the notice
// asks every time).
const calmStorageKey = "chromaspindle.calm";
function rememberedCalm() {
  try {
    return localStorage.getItem(calmStorageKey);
  } catch {
    return null;
  }
}
function rememberCalm(answer) {
  try {
    localStorage.setItem(calmStorageKey, answer);
  } catch {
    // Not kept: the next visit asks again.
  }
}

const query = new URLSearchParams(location.search);
const programArguments = commandLine(location.search);
const reducedMotion = window.matchMedia("(prefers-reduced-motion: reduce)");
// The page has no files to record into (the program itself refuses too, but later).
const refused = programArguments.find((a) => a.startsWith("--record"));
const selfTest = query.has("textures");
const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });
const consoleText = document.getElementById("console");

// The canvas covers the page, and its backing store has exactly the device pixels it covers
// (CSS pixels times devicePixelRatio, as the browser lays them out), so the picture the
// program draws at that size (letterboxed, in black bars) goes onto the screen 1:1 and is
// never scaled by the browser's own sampling. The program asks for the size before each
// picture; a change makes it draw again.
const canvasSize = { width: 0, height: 0, resized: true };
function measureCanvas(entry) {
  const box = entry && entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
  const width = box ? box.inlineSize : Math.round(canvas.clientWidth * devicePixelRatio);
  const height = box ? box.blockSize : Math.round(canvas.clientHeight * devicePixelRatio);
  if (width !== canvasSize.width || height !== canvasSize.height) {
    canvasSize.width = width;
    canvasSize.height = height;
    canvasSize.resized = true;
  }
}
measureCanvas(null);
const canvasObserver = new ResizeObserver((entries) => measureCanvas(entries[entries.length - 1]));
try {
  canvasObserver.observe(canvas, { box: "device-pixel-content-box" });
} catch (e) {
  canvasObserver.observe(canvas);  // a browser without device-pixel boxes: rounded CSS size
}

// Frame timing: pictures drawn, the program's time on the main thread between its turns
// (busyMs over turns), the browser's frame intervals (the last 600) and the display's refresh
// interval taken from them (their median, so that a frame the page missed does not count).
const timing = { frames: 0, turns: 0, busyMs: 0, turnStart: 0, intervals: [], refreshMs: 1000 / 60 };
let lastFrameTime = 0;
let intervalsMeasured = 0;
function countFrame(now) {
  if (lastFrameTime !== 0) {
    timing.intervals.push(now - lastFrameTime);
    if (timing.intervals.length > 600) timing.intervals.shift();
    if (++intervalsMeasured % 30 === 0) {
      timing.refreshMs = [...timing.intervals].sort((a, b) => a - b)[timing.intervals.length >> 1];
    }
  }
  lastFrameTime = now;
  requestAnimationFrame(countFrame);
}
requestAnimationFrame(countFrame);

// The program's words are set when it is started (startProgram), after the notice.
var Module = {
  arguments: [],
  noInitialRun: selfTest || refused !== undefined,
  canvas: canvas,
  // What the program writes itself (--help, --version, a faulty option) goes to the page's
  // console as well; it shows once the program has ended.
  print: (text) => Module.chromaPage.consoleLine(text, false),
  printErr: (text) => Module.chromaPage.consoleLine(text, true),
  onExit: () => Module.chromaPage.closed(),
  onAbort: () => Module.chromaPage.closed(),
  chromaPage: {
    keys: [],
    timing: timing,
    // The words handed to the program, once it is started (null before: the notice is up).
    words: null,
    calm: false,
    ended: false,
    // The program gives the browser its turn (until the next frame, `ms` at the latest).
    async yieldTurn(ms) {
      timing.busyMs += performance.now() - timing.turnStart;
      ++timing.turns;
      await new Promise((resolve) => {
        let done = false;
        const finish = () => { if (!done) { done = true; resolve(); } };
        setTimeout(finish, ms);
        requestAnimationFrame(finish);
      });
      timing.turnStart = performance.now();
    },
    // The time between two animation frames, in ms, and the time of the last one.
    frameInterval() {
      return timing.refreshMs;
    },
    lastFrameTime() {
      return lastFrameTime;
    },
    // The canvas's size in device pixels and the picture's shape, for the program.
    get canvasWidth() { return canvasSize.width; },
    get canvasHeight() { return canvasSize.height; },
    aspectWidth: 4,
    aspectHeight: 3,
    get resized() { return canvasSize.resized; },
    set resized(value) { canvasSize.resized = value; },
    // The RGBA picture at the canvas's size (0x0 while it is not shown): taken from the
    // program's memory as it is, put into the canvas pixel for pixel.
    draw(rgba, width, height) {
      if (width === 0 || height === 0) return;
      ++timing.frames;
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
    },
    consoleLine(text, toError) {
      consoleText.textContent += text + "\n";
      (toError ? console.error : console.log)(text);
    },
    // The picture's shape: 4:3, or 8:5 with square pixels.
    aspect(width, height) {
      this.aspectWidth = width;
      this.aspectHeight = height;
    },
    closed() {
      Module.chromaPage.ended = true;
      canvas.style.display = "none";
      consoleText.style.display = "block";
      document.title = "Chromaspindle (ended)";
    },
  },
};

// The window's keys: Alt+Enter switches full screen, everything else goes to the program.
// Before the program starts the keys are the notice's (Enter or Space on its buttons).
document.addEventListener("keydown", (event) => {
  if (selfTest || Module.chromaPage.words === null || event.ctrlKey || event.metaKey) return;
  if (event.altKey && event.key === "Enter") {
    if (document.fullscreenElement) document.exitFullscreen();
    else canvas.requestFullscreen().catch(() => {});
    event.preventDefault();
    return;
  }
  if (["Shift", "Control", "Alt", "Meta", "CapsLock", "AltGraph"].includes(event.key)) return;
  Module.chromaPage.keys.push(event.key);
  event.preventDefault();
});

// ?textures: every texture, one line "P SHA-256" each into #textures; with ?report also
// POSTed to /report once all are done. Timings go to the console and to #texture-times.
function runSelfTest() {
  canvas.style.display = "none";
  const out = document.createElement("pre");
  out.id = "textures";
  document.body.appendChild(out);
  const count = Module._chroma_web_pattern_count();
  const tablesStart = performance.now();
  Module._chroma_web_build_tables();
  const tablesMs = performance.now() - tablesStart;
  const lines = [];
  const times = [];
  let pattern = 0;
  const step = () => {
    const start = performance.now();
    const pointer = Module._chroma_web_texture(pattern);
    times.push(performance.now() - start);
    lines.push(pattern + " " + sha256(HEAPU8.subarray(pointer, pointer + 64000)));
    out.textContent = lines.join("\n") + "\n";
    if (++pattern < count) {
      setTimeout(step, 0);
      return;
    }
    const total = times.reduce((a, b) => a + b, 0);
    const slowest = times.indexOf(Math.max(...times));
    const summary = "total " + total.toFixed(1) + " ms, slowest " + slowest + " at " + times[slowest].toFixed(1) +
                    " ms, median " + [...times].sort((a, b) => a - b)[times.length >> 1].toFixed(1) +
                    " ms (tables " + tablesMs.toFixed(1) + " ms)";
    const timesElement = document.createElement("pre");
    timesElement.id = "texture-times";
    timesElement.textContent = summary + "\n" + times.map((t, p) => p + " " + t.toFixed(1)).join("\n") + "\n";
    document.body.appendChild(timesElement);
    console.log(summary);
    document.title = "textures done";
    if (query.has("report")) {
      fetch("/report", { method: "POST", body: out.textContent }).catch(() => {});
    }
  };
  step();
}
// Loads the program, which then runs with Module.arguments (unless noInitialRun).
function loadProgram() {
  const script = document.createElement("script");
  script.src = "chromaspindle.js";
  document.body.appendChild(script);
}

// Starts the show, with --calm as its first word when `calm`.
function startProgram(calm) {
  if (Module.chromaPage.words !== null) return;
  const words = calm ? ["--calm", ...programArguments] : [...programArguments];
  Module.arguments = words;
  Module.chromaPage.words = [...words];
  Module.chromaPage.calm = calm;
  loadProgram();
}

const notice = document.getElementById("notice");
function decideCalm() {
  const choice = calmChoice(query, reducedMotion.matches, rememberedCalm());
  notice.hidden = choice !== "ask";
  if (choice === "ask") {
    document.getElementById("calm-on").focus();
    return;
  }
  startProgram(choice === "on");
}
for (const [id, answer] of [["calm-on", "on"], ["calm-off", "off"]]) {
  document.getElementById(id).addEventListener("click", () => {
    rememberCalm(answer);
    notice.hidden = true;
    startProgram(answer === "on");
  });
}
// A change of the browser's reduced motion: while the notice is up, a choice it now makes
// starts the show; while the show runs with the other choice, the page starts again (the
// program takes its words once), so that it follows the preference either way.
reducedMotion.addEventListener("change", () => {
  if (selfTest || refused !== undefined || Module.chromaPage.ended) return;
  if (Module.chromaPage.words === null) {
    decideCalm();
    return;
  }
  const calm = calmChoice(query, reducedMotion.matches, rememberedCalm()) === "on";
  if (calm !== Module.chromaPage.calm) location.reload();
});

if (selfTest) Module.onRuntimeInitialized = runSelfTest;
if (selfTest || refused !== undefined) {
  loadProgram();
} else {
  decideCalm();
}
if (refused !== undefined && !selfTest) {
  Module.chromaPage.consoleLine("chromaspindle: the web page does not record (" + refused + "); recording is for the installed program", true);
  Module.chromaPage.closed();
}
