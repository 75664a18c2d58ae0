/* Preloaded into the player by the window tests: libraries SDL unloads at exit (the X
 * client libraries and their modules) stay mapped, so LeakSanitizer still sees the
 * pointers their globals hold instead of reporting every one of them as a leak. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
