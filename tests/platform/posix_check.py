#!/usr/bin/env python3
"""Fails when a POSIX header or call appears in src/ outside the files allowed to hold one.

Allowed: files named *_posix.cpp, each with its *_win.cpp beside it, and the simulated
device's pseudo-terminal files, which CMake builds on POSIX systems only
(VELQO_WITH_SIMULATOR). Everything else must build with MSVC as it is.

usage: posix_check.py SRC_DIR
"""
import pathlib
import re
import sys

# The simulator's pseudo-terminal and named pipe: POSIX only.
POSIX_ONLY = {
    "sim/pty_transport.cpp",
    "sim/pty_line.cpp",
    "sim/control_fifo.cpp",
}

HEADERS = re.compile(
    r'#\s*include\s*<(unistd|fcntl|termios|pty|poll|dirent|pwd|grp|dlfcn|pthread|semaphore|'
    r'spawn|syslog|libgen|signal|(sys|asm|linux|netinet|arpa)/[A-Za-z0-9_/]+)\.h>')

# Calls of POSIX functions: not a member (x.f, x->f) nor a qualified name (Q::f); ::f is.
CALLS = re.compile(
    r'(?:^|[^A-Za-z0-9_.>:]|(?<![A-Za-z0-9_])::)'
    r'(flock|fcntl|ioctl|openpty|forkpty|posix_openpt|grantpt|unlockpt|ptsname|ptsname_r|'
    r'tcgetattr|tcsetattr|tcflush|tcdrain|cfmakeraw|cfsetispeed|cfsetospeed|cfsetspeed|'
    r'sigaction|sigemptyset|sigaddset|sigprocmask|pipe|pipe2|mkfifo|fsync|fdatasync|'
    r'symlink|readlink|lstat|isatty|fork|vfork|execv|execvp|execl|execlp|waitpid|kill|'
    r'getuid|geteuid|getgid|setsid|usleep|nanosleep|dup|dup2|mmap|munmap|fchmod|chown|'
    r'realpath|mkstemp|getpwuid|dlopen|dlsym|pthread_create|socketpair)\s*\(')

# Read, write, open and close are member names everywhere; only their global forms count.
GLOBAL_CALLS = re.compile(r'(?<![A-Za-z0-9_])::(read|write|open|close|unlink|poll|select|'
                          r'stat|fstat|access|chmod|sleep)\s*\(')

NAMES = re.compile(r'\b(ssize_t|pid_t|mode_t|O_RDWR|O_RDONLY|O_WRONLY|O_NONBLOCK|O_NOCTTY|'
                   r'O_CLOEXEC|O_CREAT|STDIN_FILENO|STDOUT_FILENO|STDERR_FILENO|SIGHUP|SIGPIPE|'
                   r'SIGKILL|SIGUSR1|SIGUSR2|SIGCHLD|SIGALRM|EWOULDBLOCK|LOCK_EX|LOCK_NB|TCSANOW)\b')


def code_of(line):
    """The line without its // comment and without the insides of string literals."""
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    return line.split("//", 1)[0]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    src = pathlib.Path(sys.argv[1])
    files = sorted(p for p in src.rglob("*") if p.suffix in (".cpp", ".h", ".hpp", ".cc", ".in"))
    if not files:
        print(f"posix_check: no sources under {src}", file=sys.stderr)
        return 2
    found = []
    for path in files:
        rel = path.relative_to(src).as_posix()
        if path.name.endswith("_posix.cpp"):
            twin = path.with_name(path.name[: -len("_posix.cpp")] + "_win.cpp")
            if not twin.exists():
                found.append(f"{rel}: no {twin.name} beside it")
            continue
        if path.name.endswith("_win.cpp"):
            twin = path.with_name(path.name[: -len("_win.cpp")] + "_posix.cpp")
            if not twin.exists():
                found.append(f"{rel}: no {twin.name} beside it")
            continue
        if rel in POSIX_ONLY:
            continue
        in_block_comment = False
        for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            line = raw
            if in_block_comment:
                if "*/" not in line:
                    continue
                line = line.split("*/", 1)[1]
                in_block_comment = False
            while "/*" in line:
                head, tail = line.split("/*", 1)
                if "*/" in tail:
                    line = head + tail.split("*/", 1)[1]
                else:
                    line, in_block_comment = head, True
            if HEADERS.search(line):
                found.append(f"{rel}:{number}: POSIX header: {raw.strip()}")
                continue
            code = code_of(line)
            for pattern, what in ((CALLS, "POSIX call"), (GLOBAL_CALLS, "POSIX call"),
                                  (NAMES, "POSIX name")):
                m = pattern.search(code)
                if m:
                    found.append(f"{rel}:{number}: {what} {m.group(1)}: {raw.strip()}")
                    break
    for f in found:
        print(f)
    print(f"posix_check: {len(files)} files, {len(found)} POSIX uses outside *_posix.cpp "
          f"and the POSIX-only simulator ({', '.join(sorted(POSIX_ONLY))})")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
