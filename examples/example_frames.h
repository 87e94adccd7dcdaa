/* example_frames.h - the one command-line option every example takes: `--frames N` ends the
 * program by itself after N frames, which is how the tests and the Windows and web runs start
 * them. Without it an example runs until its window is closed. */
#ifndef EXAMPLE_FRAMES_H
#define EXAMPLE_FRAMES_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* N from `--frames N` (N > 0), or 0 when the option is absent; any other argument prints the
 * usage and exits with 2. */
static long example_frames(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end;
            long n = strtol(argv[++i], &end, 10);
            if (*end == '\0' && n > 0)
                return n;
        }
        fprintf(stderr, "usage: %s [--frames N]\n", argv[0]);
        exit(2);
    }
    return 0;
}

#endif
