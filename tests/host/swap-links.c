/* A hostile local user of the cleanup test (cli.sh cleanup): while
 * corvenda-gen removes DIR, an abandoned staging directory, one process per
 * directory DIR/d0 ... DIR/d<COUNT-1> swaps it, in one step, with a symbolic
 * link to TARGET and back, over and over (renameat2 with RENAME_EXCHANGE),
 * so that a path through DIR/d<i> leads into TARGET about half the time.
 * Each stops after SECONDS, or as soon as the file STOP exists.
 *
 *   swap-links DIR COUNT TARGET SECONDS STOP */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    char name[4096], link[4096];
    int count, i, k;
    time_t end;

    if (argc != 6) {
        fprintf(stderr, "usage: swap-links DIR COUNT TARGET SECONDS STOP\n");
        return 2;
    }
    count = atoi(argv[2]);
    end = time(NULL) + atoi(argv[4]);
    for (i = 0; i < count; i++) {
        if (fork() != 0) continue;
        snprintf(name, sizeof(name), "%s/d%d", argv[1], i);
        snprintf(link, sizeof(link), "%s/d%d.link", argv[1], i);
        while (time(NULL) < end && access(argv[5], F_OK) != 0)
            for (k = 0; k < 100; k++)
                if (renameat2(AT_FDCWD, name, AT_FDCWD, link, RENAME_EXCHANGE) != 0) symlink(argv[3], link);
        return 0;
    }
    while (wait(NULL) > 0) {
    }
    return 0;
}
