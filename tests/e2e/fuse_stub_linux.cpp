// Runs a program beside a tiny FUSE file system that misbehaves on purpose,
// in a mount namespace of its own, so that no other process on the machine
// ever sees the mount, and the mount ends with this program.
//
//   fuse_stub MODE FOLDER SOURCE [OPTIONS] -- PROGRAM [ARGUMENTS...]
//
// SOURCE is the source text that the mount table shows. The modes:
//   hang  answers nothing but the kernel's handshake: every call into the
//     file system waits, as on a dead server. The program's standard output
//     is passed through; once the program closes it, the connection is
//     aborted, since a thread whose request the server has read cannot leave
//     the kernel before then, and a process with such a thread cannot finish
//     exiting.
//   hold  reads every request and answers none, as hang does, but aborts the
//     connection only once the program has ended, or after 20 seconds: what
//     a request holds up shows in how long the program takes. The program
//     writes to this program's own standard output.
//   deaf  answers the kernel's handshake and reads nothing more: every
//     request waits unread, so whatever made it can still be killed. The
//     connection is aborted once the program has ended.
//   slow  answers at once but for statfs, which it answers 30 seconds after
//     it read the request, as sshfs does on a dead network: the caller is
//     stuck in the kernel until then. The server runs in a process of its
//     own that holds no standard stream and outlives this program by those 30
//     seconds; the program's standard output is this program's own, so a
//     reader of it sees its end only when no process holds it any more.
//   late[:SECONDS]  answers every call at once but statfs, which it answers
//     after 12 seconds (or SECONDS, 1 to 50) while it goes on serving the
//     others, as a share across a slow or failing link; output as with hang.
//   fail-close  holds one file, "out", that takes every write but fails
//     every close with EIO, as NFS, FUSE and quota failures arrive; the
//     program's standard output is that file.
// The option:
//   --count-left  adopts every process that the program's own processes leave
//     behind; one second after the program has ended, says on standard error
//     how many of them are still alive ("fuse_stub: 3 left behind"), and
//     kills them.
//
// Ends with the program's exit status (128 + signal when a signal ended it,
// 124 when it ran for over a minute).
#include <dirent.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t ROOT_NODE = FUSE_ROOT_ID;
constexpr std::uint64_t OUT_NODE = 2;

int fuse_device = -1;
bool hang = false;  // hang and hold alike: nothing is answered
bool deaf = false;
bool slow = false;
bool late = false;

// How long a slow server takes to answer statfs, and a late one unless told;
// how long a holding one keeps its requests at most; how long the program's
// processes have to end after it.
constexpr auto SLOW_ANSWER = std::chrono::seconds(30);
std::chrono::seconds late_answer(12);
constexpr auto HOLD_LIMIT = std::chrono::seconds(20);
constexpr auto LEFT_BEHIND_AFTER = std::chrono::seconds(1);

void reply(const fuse_in_header& request, int error, const void* body = nullptr,
           std::size_t size = 0) {
    fuse_out_header header{};
    header.len = static_cast<std::uint32_t>(sizeof header + size);
    header.error = -error;
    header.unique = request.unique;
    std::vector<char> message(sizeof header + size);
    std::memcpy(message.data(), &header, sizeof header);
    if (size > 0) {
        std::memcpy(message.data() + sizeof header, body, size);
    }
    (void)::write(fuse_device, message.data(), message.size());
}

fuse_attr attributes(std::uint64_t node) {
    fuse_attr attr{};
    attr.ino = node;
    attr.mode = node == ROOT_NODE ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    attr.nlink = node == ROOT_NODE ? 2 : 1;
    attr.blksize = 4096;
    return attr;
}

void answer(const fuse_in_header& request, const char* body) {
    switch (request.opcode) {
        case FUSE_INIT: {
            const auto* in = reinterpret_cast<const fuse_init_in*>(body);
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = std::min<std::uint32_t>(in->minor, FUSE_KERNEL_MINOR_VERSION);
            out.max_readahead = in->max_readahead;
            out.max_write = 65536;
            out.time_gran = 1;
            out.max_background = 16;
            out.congestion_threshold = 12;
            reply(request, 0, &out, sizeof out);
            return;
        }
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
            return;
        default:
            break;
    }
    if (hang) {
        return;  // a dead server: no answer, ever
    }
    switch (request.opcode) {
        case FUSE_GETATTR:
        case FUSE_SETATTR: {
            fuse_attr_out out{};
            out.attr = attributes(request.nodeid);
            reply(request, 0, &out, sizeof out);
            return;
        }
        case FUSE_LOOKUP: {
            if (request.nodeid != ROOT_NODE || std::strcmp(body, "out") != 0) {
                reply(request, ENOENT);
                return;
            }
            fuse_entry_out out{};
            out.nodeid = OUT_NODE;
            out.generation = 1;
            out.attr = attributes(OUT_NODE);
            reply(request, 0, &out, sizeof out);
            return;
        }
        case FUSE_OPEN: {
            fuse_open_out out{};
            out.fh = 1;
            out.open_flags = FOPEN_DIRECT_IO;
            reply(request, 0, &out, sizeof out);
            return;
        }
        case FUSE_WRITE: {
            fuse_write_out out{};
            out.size = reinterpret_cast<const fuse_write_in*>(body)->size;
            reply(request, 0, &out, sizeof out);
            return;
        }
        case FUSE_STATFS: {
            if (late) {
                std::thread([request] {
                    std::this_thread::sleep_for(late_answer);
                    fuse_statfs_out out{};
                    out.st.namelen = 255;
                    out.st.bsize = 4096;
                    reply(request, 0, &out, sizeof out);
                }).detach();
                return;
            }
            if (slow) {
                std::this_thread::sleep_for(SLOW_ANSWER);
            }
            fuse_statfs_out out{};
            out.st.namelen = 255;
            out.st.bsize = 4096;
            reply(request, 0, &out, sizeof out);
            if (slow) {
                ::_exit(0);  // its work is done: the mount goes with its namespace
            }
            return;
        }
        case FUSE_FLUSH:
            reply(request, EIO);
            return;
        case FUSE_RELEASE:
        case FUSE_ACCESS:
            reply(request, 0);
            return;
        default:
            reply(request, ENOSYS);
    }
}

void serve() {
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 65536);
    for (;;) {
        const ssize_t got = ::read(fuse_device, buffer.data(), buffer.size());
        if (got < 0 && (errno == EINTR || errno == ENOENT || errno == EAGAIN)) {
            continue;
        }
        if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) {
            return;  // unmounted
        }
        fuse_in_header request;
        std::memcpy(&request, buffer.data(), sizeof request);
        answer(request, buffer.data() + sizeof request);
        if (deaf && request.opcode == FUSE_INIT) {
            return;  // nothing more is read
        }
    }
}

// The processes whose parent is this one, but the ones named.
std::vector<pid_t> children_but(const std::vector<pid_t>& others) {
    std::vector<pid_t> found;
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(processes)) {
        const pid_t process = static_cast<pid_t>(std::atoi(entry->d_name));
        std::ifstream status(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (process <= 0 || !std::getline(status, line)) {
            continue;
        }
        // "pid (name) state ppid ...": the name may hold anything but ends
        // at the last parenthesis.
        char state = 0;
        int parent = 0;
        const std::size_t after_name = line.rfind(')');
        if (after_name != std::string::npos &&
            std::sscanf(line.c_str() + after_name + 1, " %c %d", &state, &parent) == 2 &&
            parent == ::getpid() && state != 'Z' &&
            std::find(others.begin(), others.end(), process) == others.end()) {
            found.push_back(process);
        }
    }
    ::closedir(processes);
    return found;
}

// Reaps the adopted processes that have ended.
void reap_ended() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

int fail(const char* what) {
    std::fprintf(stderr, "fuse_stub: %s: %s\n", what, std::strerror(errno));
    return 125;
}

}  // namespace

int main(int argc, char** argv) {
    const auto usage = [] {
        std::fputs(
            "usage: fuse_stub hang|hold|deaf|slow|late[:SECONDS]|fail-close FOLDER SOURCE"
            " [--count-left] -- PROGRAM [ARGUMENTS...]\n",
            stderr);
        return 125;
    };
    if (argc < 4) {
        return usage();
    }
    const std::string mode = argv[1];
    const bool hold = mode == "hold";
    hang = mode == "hang" || hold;
    deaf = mode == "deaf";
    slow = mode == "slow";
    late = mode == "late" || mode.starts_with("late:");
    if (mode.starts_with("late:")) {
        // Within the watchdog's minute, with time to spare for the program.
        const long seconds = std::strtol(argv[1] + 5, nullptr, 10);
        if (seconds < 1 || seconds > 50) {
            std::fputs("fuse_stub: late takes 1 to 50 seconds\n", stderr);
            return 125;
        }
        late_answer = std::chrono::seconds(seconds);
    }
    const std::string folder = argv[2];
    int program = 4;
    const bool count_left = program < argc && std::strcmp(argv[program], "--count-left") == 0;
    program += count_left ? 1 : 0;
    if (program + 1 >= argc || std::strcmp(argv[program], "--") != 0) {
        return usage();
    }
    ++program;
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return fail("private mount namespace");
    }
    fuse_device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse_device < 0) {
        return fail("/dev/fuse");
    }
    const std::string options =
        "fd=" + std::to_string(fuse_device) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
    if (::mount(argv[3], folder.c_str(), "fuse.drivlet-stub", MS_NOSUID | MS_NODEV,
                options.c_str()) != 0) {
        return fail("mount");
    }
    if (count_left && ::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        return fail("subreaper");
    }
    pid_t server = -1;
    if (slow) {
        server = ::fork();
        if (server == 0) {
            ::alarm(45);  // never outlives the test by much, whatever is asked
            const int nothing = ::open("/dev/null", O_RDWR);
            ::dup2(nothing, STDIN_FILENO);
            ::dup2(nothing, STDOUT_FILENO);
            ::dup2(nothing, STDERR_FILENO);
            serve();
            ::_exit(0);
        }
        if (server < 0) {
            return fail("fork");
        }
        ::close(fuse_device);
    } else {
        std::thread(serve).detach();
    }
    int output = -1;
    int passed_through = -1;
    if (slow || hold || deaf) {
        // The program writes to this program's own standard output.
    } else if (hang || late) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return fail("pipe");
        }
        passed_through = ends[0];
        output = ends[1];
    } else {
        output = ::open((folder + "/out").c_str(), O_WRONLY | O_CLOEXEC);
        if (output < 0) {
            return fail("open out");
        }
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (output >= 0) {
            ::dup2(output, STDOUT_FILENO);
        }
        ::execv(argv[program], argv + program);
        ::_exit(127);
    }
    if (output >= 0) {
        ::close(output);  // its flush fails too, by design
    }
    // A watchdog: a program that hangs on the file system fails the test in
    // a minute instead of holding it up.
    std::thread([child] {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        ::kill(child, SIGKILL);
        std::fputs("fuse_stub: the program did not end within a minute\n", stderr);
        ::_exit(124);
    }).detach();
    if (hold) {
        std::thread([folder] {
            std::this_thread::sleep_for(HOLD_LIMIT);
            ::umount2(folder.c_str(), MNT_FORCE);
        }).detach();
    }
    if (passed_through >= 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(passed_through, buffer, sizeof buffer)) != 0) {
            if (got > 0) {
                (void)::write(STDOUT_FILENO, buffer, static_cast<std::size_t>(got));
            } else if (errno != EINTR) {
                break;
            }
        }
        ::umount2(folder.c_str(), MNT_FORCE);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (count_left) {
        std::this_thread::sleep_for(LEFT_BEHIND_AFTER);
        reap_ended();
        const std::vector<pid_t> left = children_but({server});
        if (!left.empty()) {
            std::fprintf(stderr, "fuse_stub: %zu left behind\n", left.size());
        }
        for (const pid_t process : left) {
            ::kill(process, SIGKILL);
        }
    }
    // Leaving the namespace takes the mount and its connection with it.
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}
