/* The floor under a batch of outputs: a small C program that only makes
 * files, the way a save makes a new one (unnamed with O_TMPFILE, one write,
 * linked into place through /proc/self/fd, closed), and ends with one sync
 * of their folder, as a batch does. bench/picture_batch.sh runs it over the
 * sizes of the files that zebo made, so that the two do the same file work
 * and the ratio between them is what the program itself costs.
 *
 * Usage: create_files_floor DIR THREADS < LIST
 * LIST: one "NAME SIZE" a line; the files DIR/NAME of SIZE bytes are made,
 * shared out over THREADS threads. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

struct File {
    char name[256];
    size_t size;
};

static struct File* files;
static size_t fileCount;
static atomic_size_t next;
static int folder;
static char bytes[1 << 20];

static void* make(void* unused) {
    (void)unused;
    for (;;) {
        const size_t i = atomic_fetch_add(&next, 1);
        if (i >= fileCount) {
            return NULL;
        }
        const int fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, bytes, files[i].size) != (ssize_t)files[i].size) {
            perror("create_files_floor: make");
            exit(1);
        }
        char self[64];
        snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        if (linkat(AT_FDCWD, self, folder, files[i].name, AT_SYMLINK_FOLLOW) != 0) {
            perror("create_files_floor: link");
            exit(1);
        }
        close(fd);
    }
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: create_files_floor DIR THREADS < LIST\n");
        return 2;
    }
    folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int threads = atoi(argv[2]);
    if (folder < 0 || threads < 1) {
        perror("create_files_floor");
        return 2;
    }
    size_t room = 1024;
    files = malloc(room * sizeof *files);
    char name[256];
    size_t size = 0;
    while (scanf("%255s %zu", name, &size) == 2) {
        if (size > sizeof bytes) {
            fprintf(stderr, "create_files_floor: %s is larger than %zu bytes\n", name,
                    sizeof bytes);
            return 2;
        }
        if (fileCount == room) {
            room *= 2;
            files = realloc(files, room * sizeof *files);
        }
        strcpy(files[fileCount].name, name);
        files[fileCount++].size = size;
    }
    memset(bytes, 'z', sizeof bytes);
    pthread_t workers[64];
    const int started = threads > 64 ? 64 : threads;
    for (int t = 0; t < started; ++t) {
        pthread_create(&workers[t], NULL, make, NULL);
    }
    for (int t = 0; t < started; ++t) {
        pthread_join(workers[t], NULL);
    }
    if (syncfs(folder) != 0) {
        perror("create_files_floor: syncfs");
        return 1;
    }
    return 0;
}
