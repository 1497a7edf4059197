// Starting children with posix_spawn: glibc reports a failed exec (and a failed
// chdir) as the call's own result, so the parent learns the real error.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "platform/process/child.hpp"

// POSIX has the program declare this variable itself.
extern char** environ;

namespace platform {
namespace {

// The child's environment: ours, with the overrides applied in order.
std::vector<std::string> child_environment(const Command& command) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    for (const auto& [name, value] : command.env) {
        // The "=" belongs to the match: an override of FOO looks for "FOO=" and so leaves
        // "FOOBAR=1" alone.
        const std::string prefix = name + "=";
        std::string entry = prefix + value;
        bool replaced = false;
        for (auto& existing : entries) {
            // Replacing in place lets a later override find and replace an earlier one, since both
            // land in the same list.
            if (existing.starts_with(prefix)) {
                existing = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

// Builds the null-terminated pointer array that posix_spawn expects for argv and envp. The
// pointers lead into the strings' own buffers, so `strings` must outlive the result and must not
// be changed or resized while it is in use.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::optional<std::string> lookup(const std::vector<std::string>& environment,
                                  std::string_view name) {
    for (const auto& entry : environment) {
        // The size test keeps entry[name.size()] inside the text. "PATH=/bin" answers "/bin", and
        // "PATH=" answers an empty string, which is not the same as nullopt for an unset name.
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
            return entry.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

// Grows the buffer from 256 to 512 bytes and so on while getcwd() reports ERANGE. Another error,
// such as ENOENT for a folder that has been removed, gives nullopt, and program_candidates() then
// keeps the relative path as given.
std::optional<std::string> working_folder() {
    std::vector<char> buffer(256);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

// Where exec may find the program: the path itself when it names a folder
// part, else each entry of the child's PATH, as execvp would search it.
std::vector<std::string> program_candidates(const Command& command,
                                            const std::vector<std::string>& environment) {
    const std::string& program = command.program;
    // An empty program stays a single empty path, so exec reports ENOENT. Searched in PATH it
    // would turn into folder names such as "/usr/bin/".
    if (program.empty()) {
        return {program};
    }
    if (program.find('/') != std::string::npos) {
        // The child changes folder before exec; a relative path still means
        // what it means here, where the caller chose (and perhaps tested) it.
        if (!program.starts_with('/') && !command.cwd.empty()) {
            // With the parent in "/work" and cwd "/tmp", "bin/tool" becomes "/work/bin/tool".
            // Without a cwd the child stays in the parent's folder and the path needs no change.
            if (auto here = working_folder()) {
                return {*here + "/" + program};
            }
        }
        return {program};
    }
    // The default applies only when PATH is unset. A PATH that is set but empty counts as one
    // empty entry.
    const std::string search = lookup(environment, "PATH").value_or("/bin:/usr/bin");
    std::vector<std::string> candidates;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = search.find(':', start);
        // For "/usr/bin::/opt" and the program "ls" the loop yields "/usr/bin/ls", "ls" and
        // "/opt/ls": an empty entry stands for the current folder. The last entry has no colon
        // after it, so npos takes the rest of the string.
        std::string folder = search.substr(start, end == std::string::npos ? end : end - start);
        candidates.push_back(folder.empty() ? program : folder + "/" + program);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return candidates;
}

// Keeps new descriptors clear of 0-2, so that wiring one stream can never
// overwrite the source of another when the parent runs with a closed stream.
std::expected<Fd, SystemError> above_standard_streams(Fd fd) {
    if (fd.get() > STDERR_FILENO) {
        return fd;
    }
    // Picks the lowest free descriptor from 3 up and keeps it close-on-exec, which a plain dup()
    // would not. The low original is closed when `fd` goes out of scope.
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) {
        return std::unexpected(last_system_error());
    }
    return Fd(moved);
}

struct PipeEnds {
    Fd read;
    Fd write;
};

std::expected<PipeEnds, SystemError> make_pipe() {
    int ends[2];
    // Close-on-exec is set as the pipe is created, so a child started by another thread at that
    // moment cannot inherit an end. A stray copy of the write end would keep the reader from
    // seeing end of file.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::unexpected(last_system_error());
    }
    // Both ends get an owner before either result is checked; returning after the first failure
    // would leak the second descriptor.
    auto read = above_standard_streams(Fd(ends[0]));
    auto write = above_standard_streams(Fd(ends[1]));
    if (!read) {
        return std::unexpected(read.error());
    }
    if (!write) {
        return std::unexpected(write.error());
    }
    return PipeEnds{std::move(*read), std::move(*write)};
}

// Owns the list of steps the child carries out, in the order added, before exec. The destructor
// frees it on each early return of spawn().
class FileActions {
  public:
    FileActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
  public:
    SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

  private:
    posix_spawnattr_t attributes_;
};

// The posix_spawn family returns the error number instead of setting errno, so last_system_error()
// would not do here.
std::expected<void, SystemError> check(int result) {
    if (result != 0) {
        return std::unexpected(SystemError{result});
    }
    return {};
}

// These errors concern one candidate path, so a later PATH entry may still work. Others, such as
// E2BIG or ENOEXEC, end the search at once.
bool worth_next_candidate(int error) {
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == ESTALE ||
           error == ENODEV || error == ETIMEDOUT;
}

}  // namespace

std::expected<Child, SystemError> spawn(const Command& command, Stdio in, Stdio out, Stdio err) {
    FileActions actions;
    // The parent's pipe ends (index = child's stream) and the child's ends,
    // which close when this call returns.
    std::array<std::optional<Fd>, 3> parent_ends;
    // These stay open through the whole candidate loop, because each attempt duplicates from them
    // again. The parent's copies must then close, or it would never see end of file on the child's
    // output.
    std::array<Fd, 3> child_ends;
    const std::array<Stdio, 3> streams{in, out, err};

    for (int stream = 0; stream < 3; ++stream) {
        // Stdio::Inherit matches neither branch: with no action added, the child keeps the
        // parent's stream.
        if (streams[stream] == Stdio::Null) {
            const int flags = stream == STDIN_FILENO ? O_RDONLY : O_WRONLY;
            if (auto done = check(::posix_spawn_file_actions_addopen(actions.get(), stream,
                                                                     "/dev/null", flags, 0));
                !done) {
                return std::unexpected(done.error());
            }
        } else if (streams[stream] == Stdio::Pipe) {
            auto ends = make_pipe();
            if (!ends) {
                return std::unexpected(ends.error());
            }
            const bool child_reads = stream == STDIN_FILENO;
            // The child reads from its stdin and writes to the other two, so the ends swap roles
            // for stream 0.
            child_ends[stream] = std::move(child_reads ? ends->read : ends->write);
            parent_ends[stream] = std::move(child_reads ? ends->write : ends->read);
            // The duplicate on 0-2 loses close-on-exec and survives the exec, while the source
            // closes there. make_pipe() keeps the source above 2, so the two numbers always
            // differ.
            if (auto done = check(::posix_spawn_file_actions_adddup2(
                    actions.get(), child_ends[stream].get(), stream));
                !done) {
                return std::unexpected(done.error());
            }
        }
    }
    if (!command.cwd.empty()) {
        if (auto done =
                check(::posix_spawn_file_actions_addchdir_np(actions.get(), command.cwd.c_str()));
            !done) {
            return std::unexpected(done.error());
        }
    }

    // The child starts with no blocked signals and with SIGPIPE at its default,
    // whatever this process has done to either.
    SpawnAttributes attributes;
    sigset_t none;
    sigemptyset(&none);
    // An ignored signal stays ignored across exec, unlike one with a handler, so SIGPIPE has to be
    // reset explicitly.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::posix_spawnattr_setsigmask(attributes.get(), &none);
    ::posix_spawnattr_setsigdefault(attributes.get(), &pipe_signal);
    ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> arguments{command.program};
    arguments.insert(arguments.end(), command.args.begin(), command.args.end());
    // The search below reads this finished list, so a PATH set in command.env decides where the
    // program is found.
    std::vector<std::string> environment = child_environment(command);
    std::vector<char*> argv = pointers_to(arguments);
    std::vector<char*> envp = pointers_to(environment);

    const std::vector<std::string> candidates = program_candidates(command, environment);
    int error = ENOENT;
    // Remembers a candidate that was refused. If "/a/tool" gives EACCES and "/b/tool" ENOENT, the
    // caller hears EACCES, the more telling of the two.
    bool denied = false;
    for (const std::string& path : candidates) {
        pid_t pid = 0;
        error = ::posix_spawn(&pid, path.c_str(), actions.get(), attributes.get(), argv.data(),
                              envp.data());
        if (error == 0) {
            // Only the parent's ends move into the Child; the child's ends close on return.
            Child child(pid);
            child.stdin_pipe = std::move(parent_ends[STDIN_FILENO]);
            child.stdout_pipe = std::move(parent_ends[STDOUT_FILENO]);
            child.stderr_pipe = std::move(parent_ends[STDERR_FILENO]);
            return child;
        }
        if (!worth_next_candidate(error)) {
            return std::unexpected(SystemError{error});
        }
        denied = denied || error == EACCES;
    }
    if (denied) {
        return std::unexpected(SystemError{EACCES});
    }
    // A search of PATH that found nothing says so, as execvp does.
    return std::unexpected(SystemError{candidates.size() > 1 ? ENOENT : error});
}

}  // namespace platform
