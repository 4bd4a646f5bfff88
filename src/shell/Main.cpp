/*
 * Runs the app unless parsing the options yields an exit code.
 */
#include "shell/App.h"

int main(int argc, char** argv)
{
    AppOptions options;
    const int exitCode = ParseAppOptions(argc, argv, options);
    // Negative means carry on; 0 also exits.
    if (exitCode >= 0)
        return exitCode;
    return RunApp(options);
}
