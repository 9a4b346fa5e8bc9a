// The source revision, set by the build (editor/CMakeLists.txt) when the project is configured.
// Kept in a file of its own so that a new revision recompiles nothing else.

#ifndef QVR_BUILD_IDENTIFIER
 #define QVR_BUILD_IDENTIFIER "unknown"
#endif

extern const char* const kBuildIdentifier;
const char* const kBuildIdentifier = QVR_BUILD_IDENTIFIER;
