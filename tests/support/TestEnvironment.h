// What every Qt test binary does before it creates its application object.
#pragma once

// Defaults QT_QPA_PLATFORM to "offscreen", sets the desktop's language to German (the
// program's texts as the tests expect them, whatever the machine's locale) and lets
// GoogleTest take its flags from the command line. Test discovery runs the binary without the test
// environment, so the platform must be set here, before the application object exists.
void InitQtTestEnvironment(int& argc, char** argv);
