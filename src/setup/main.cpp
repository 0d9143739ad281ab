// setup: starts the installer on the installation package App_x86 and ends
// at once. The package is named relative to the current folder, so setup
// is meant to be started from the folder that holds both (as a file manager
// starts it). It takes no notice of its own arguments, shows nothing and
// always ends with 0; the installer reports its own problems.
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The one fixed command line, word by word.
char kProgram[] = "msiexec";
char kInstall[] = "/i";
char kPackage[] = "App_x86";
char kProperty[] = "SETUPVAR1=0";
char* const kCommandLine[] = {kProgram, kInstall, kPackage, kProperty, nullptr};

// The folders of the search path, as the system's own search takes them,
// except that only absolute folders count: an empty entry or a relative one
// ("PATH=", "PATH=/usr/bin:", "PATH=.") would mean the current folder, and
// a program of that name lying in the package's folder must never be run
// in the installer's place. Without PATH the system's default path holds.
std::string SearchPath()
{
    if (const char* path = ::getenv("PATH"))
        return path;
    std::string fallback(::confstr(_CS_PATH, nullptr, 0), '\0');
    if (!fallback.empty())
        ::confstr(_CS_PATH, fallback.data(), fallback.size());
    return fallback.c_str();
}

void StartInstaller()
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    // Only the standard descriptors reach the installer, whatever this
    // process was handed by its own parent.
    if (posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0) {
        const std::string path = SearchPath();
        for (std::string::size_type start = 0; start <= path.size();) {
            std::string::size_type end = path.find(':', start);
            if (end == std::string::npos)
                end = path.size();
            const std::string folder = path.substr(start, end - start);
            start = end + 1;
            if (folder.empty() || folder.front() != '/')
                continue;
            const std::string program = folder + (folder.back() == '/' ? "" : "/") + kProgram;
            pid_t pid = 0;
            // Not waited for: the installer runs on after the launcher has
            // ended. A file there that cannot be run is passed over, as the
            // system's search passes it over.
            if (posix_spawn(&pid, program.c_str(), &actions, nullptr, kCommandLine, environ) == 0)
                break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
} // namespace

int main()
{
    StartInstaller();
    return 0;
}
