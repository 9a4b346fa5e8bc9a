// Built into JUCE's LV2 manifest helper in leak-checked builds only (plugin/CMakeLists.txt).
//
// The helper loads the plug-in to ask it for its manifest, and JUCE's start-up inside the plug-in
// asks fontconfig for its configuration, which fontconfig keeps for the life of the process.
// LeakSanitizer reports that at the helper's exit and the build step fails, so the bundle never
// gets its manifest. The helper is started by JUCE's build rule, which takes no environment, so
// the suppression is compiled in; it names fontconfig only, and leaks of ours still end the step.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
