// A file system of one file whose reads hang past a point, as a hung network mount's do.
//
//   stuck_fuse MOUNTPOINT SIZE STUCK_AT [DELAY_MS [FAIL_AFTER [SEED]]]
//
// Mounts MOUNTPOINT (in the foreground, until it is unmounted and killed) with one file,
// stuck.bin, of SIZE bytes: byte i is (i + SEED) % 251 (SEED 0 unless given). A read that
// starts before STUCK_AT gives the bytes up to STUCK_AT at most; a read that starts at
// STUCK_AT or later prints "stuck" and never answers. With DELAY_MS, every read that
// answers does so that many milliseconds late, as a slow network's do. Once FAIL_AFTER
// bytes have been given out in all (a whole first read of the file, say), every read of
// bytes fails with EIO, as a failing disk's later reads do. After SIGUSR1 every read hangs;
// after SIGUSR2 the file's attributes too. Reads go past the page cache (direct I/O), so every read of
// the program is one that the server sees. Prints "ready" once the kernel has connected.
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kName[] = "/stuck.bin";
off_t gSize = 0;
off_t gStuckAt = 0;
useconds_t gDelayUs = 0;
off_t gFailAfter = -1; // none
std::atomic<off_t> gGiven{0}; // reads may run on several threads
int gSeed = 0;
volatile sig_atomic_t gHangAll = 0;

// Says so once the server has taken the signal, for a test that must not go on before.
void SayHung()
{
    static const char said[] = "hung\n";
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, said, sizeof said - 1);
}

extern "C" void HangFromNowOn(int)
{
    gHangAll = 1;
    SayHung();
}

// A mount that no longer answers at all: even the question of the file's size hangs.
volatile sig_atomic_t gHangAttributes = 0;

extern "C" void HangAttributesFromNowOn(int)
{
    gHangAll = 1;
    gHangAttributes = 1;
    SayHung();
}

void* Init(fuse_conn_info*, fuse_config* config)
{
    config->direct_io = 1;
    config->kernel_cache = 0;
    config->attr_timeout = 0; // every question of a file's state reaches this server
    std::printf("ready\n");
    std::fflush(stdout);
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*)
{
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, kName) == 0) {
        if (gHangAttributes != 0) {
            std::printf("stuck\n");
            std::fflush(stdout);
            for (;;) {
                pause(); // until the server is killed
            }
        }
        st->st_mode = S_IFREG | 0444;
        st->st_nlink = 1;
        st->st_size = gSize;
        return 0;
    }
    return -ENOENT;
}

int Open(const char* path, fuse_file_info* fi)
{
    if (std::strcmp(path, kName) != 0) {
        return -ENOENT;
    }
    if ((fi->flags & O_ACCMODE) != O_RDONLY) {
        return -EACCES;
    }
    fi->direct_io = 1;
    return 0;
}

int Read(const char*, char* buf, size_t size, off_t offset, fuse_file_info*)
{
    if (offset >= gStuckAt || gHangAll != 0) {
        std::printf("stuck\n");
        std::fflush(stdout);
        for (;;) {
            pause(); // until the server is killed
        }
    }
    if (gDelayUs > 0) {
        usleep(gDelayUs);
    }
    off_t end = offset + static_cast<off_t>(size);
    end = end < gStuckAt ? end : gStuckAt;
    end = end < gSize ? end : gSize;
    if (end > offset && gFailAfter >= 0 && gGiven >= gFailAfter) {
        return -EIO; // the end of the file is still found
    }
    for (off_t i = offset; i < end; ++i) {
        buf[i - offset] = static_cast<char>((i + gSeed) % 251);
    }
    gGiven += end > offset ? end - offset : 0;
    return end > offset ? static_cast<int>(end - offset) : 0;
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0) {
        return -ENOENT;
    }
    fill(buf, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buf, "..", nullptr, 0, fuse_fill_dir_flags{});
    fill(buf, kName + 1, nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4 || argc > 7) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT SIZE STUCK_AT [DELAY_MS [FAIL_AFTER [SEED]]]\n",
                     argv[0]);
        return 2;
    }
    gSize = static_cast<off_t>(std::strtoll(argv[2], nullptr, 10));
    gStuckAt = static_cast<off_t>(std::strtoll(argv[3], nullptr, 10));
    if (argc >= 5) {
        gDelayUs = static_cast<useconds_t>(std::strtol(argv[4], nullptr, 10) * 1000);
    }
    if (argc >= 6) {
        gFailAfter = static_cast<off_t>(std::strtoll(argv[5], nullptr, 10));
    }
    if (argc >= 7) {
        gSeed = static_cast<int>(std::strtol(argv[6], nullptr, 10));
    }
    struct sigaction hang{};
    hang.sa_handler = HangFromNowOn;
    sigemptyset(&hang.sa_mask);
    sigaction(SIGUSR1, &hang, nullptr);
    struct sigaction hangAttributes{};
    hangAttributes.sa_handler = HangAttributesFromNowOn;
    sigemptyset(&hangAttributes.sa_mask);
    sigaction(SIGUSR2, &hangAttributes, nullptr);
    fuse_operations operations{};
    operations.getattr = GetAttr;
    operations.open = Open;
    operations.read = Read;
    operations.readdir = ReadDir;
    operations.init = Init;
    char foreground[] = "-f";
    char option[] = "-o";
    // The mount goes when the server does, even killed.
    char autoUnmount[] = "auto_unmount";
    char* args[] = {argv[0], foreground, option, autoUnmount, argv[1], nullptr};
    return fuse_main(5, args, &operations, nullptr);
}
