// setup: starts the installer on the installation package that lies beside
// it and ends at once. It takes no notice of its own arguments, shows
// nothing and always ends with 0; the installer reports its own problems.
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The one fixed command line, word by word, resolved through the search path.
char kProgram[] = "msiexec";
char kInstall[] = "/i";
char kPackage[] = "App_x86";
char kProperty[] = "SETUPVAR1=0";
char* const kCommandLine[] = {kProgram, kInstall, kPackage, kProperty, nullptr};

void StartInstaller()
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    // Only the standard descriptors reach the installer, whatever this
    // process was handed by its own parent.
    if (posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0) {
        pid_t pid = 0;
        // Not waited for: the installer runs on after the launcher has ended.
        posix_spawnp(&pid, kProgram, &actions, nullptr, kCommandLine, environ);
    }
    posix_spawn_file_actions_destroy(&actions);
}
} // namespace

int main()
{
    StartInstaller();
    return 0;
}
