// Under the thread sanitizer: what it is to leave alone in the window's tests, and that a race fails them.
#if defined(__SANITIZE_THREAD__)

// Qt is not built with the sanitizer: its own threads (the pools of the file dialogs and of the fonts) synchronise
// through futexes the sanitizer cannot see, so what their allocations do between them is not ours to judge. The same
// holds for GLib, whose event loop each of Qt's threads runs and whose locks are futexes too: on a loaded machine a
// block one of them allocates and another frees is reported as a race inside GLib, with no frame of ours. Our own
// code is still watched wherever it runs.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6Gui.so.6\n"
         "called_from_lib:libQt6Widgets.so.6\n"
         "called_from_lib:libglib-2.0.so.0\n";
}

extern "C" const char* __tsan_default_options() { return "halt_on_error=1"; }

#endif
