// Sanitized builds: the JVM in this process takes SIGSEGV for its own null checks and safepoints,
// so the address sanitizer leaves that signal to it; and what the JVM allocates for itself and
// keeps to the end of the process is not ours to free. Options from the environment still apply
// on top of these.
#if defined(__SANITIZE_ADDRESS__)

extern "C" const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1";
}

extern "C" const char* __lsan_default_suppressions() {
    // The JVM and the JDK's own native libraries (libzip: the inflaters that read the jars).
    return "leak:libjvm.so\nleak:libjli.so\nleak:libjava.so\nleak:libzip.so\nleak:libnio.so\n"
           "leak:libnet.so\n";
}

#endif
