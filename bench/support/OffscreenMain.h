// The main of a benchmark program that draws through a window renderer without a display:
// SDL's offscreen driver (Mesa's OpenGL), unless the environment names another.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace gv::bench {

inline int runOffscreenBenchmarks(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::fprintf(stderr, "no video: %s\n", SDL_GetError());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}

}  // namespace gv::bench
