// Loaded by LD_PRELOAD into the release binary for the quit check (app_quit_probe.py): the C library's
// connect() for every socket, except that a connection to the IPv4 address and port named by
// TESS_HOLD_CONNECT ("192.168.0.2:4711") never returns, as a device's start held up in the system
// would be. The thread that asked sleeps until the process ends; the line "held a connection to
// ADDRESS:PORT" on the standard error tells the check that it does.
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

typedef int (*connect_t)(int, const struct sockaddr *, socklen_t);

int connect(int fd, const struct sockaddr *address, socklen_t length)
{
    const connect_t real = (connect_t)dlsym(RTLD_NEXT, "connect");
    const char *held = getenv("TESS_HOLD_CONNECT");
    if (held && address && address->sa_family == AF_INET && length >= sizeof(struct sockaddr_in))
    {
        const struct sockaddr_in *in = (const struct sockaddr_in *)address;
        char ip[INET_ADDRSTRLEN] = "";
        char text[INET_ADDRSTRLEN + 8];
        inet_ntop(AF_INET, &in->sin_addr, ip, sizeof ip);
        snprintf(text, sizeof text, "%s:%u", ip, (unsigned)ntohs(in->sin_port));
        if (strcmp(text, held) == 0)
        {
            char line[sizeof text + 32];
            const int n = snprintf(line, sizeof line, "held a connection to %s\n", text);
            if (n > 0 && write(STDERR_FILENO, line, (size_t)n) < 0)
                line[0] = 0;
            for (;;)
                pause();
        }
    }
    return real(fd, address, length);
}
