#include "AppMain.h"

#ifdef TESS_JEMALLOC
// jemalloc reads its options from this symbol when it starts (MALLOC_CONF, when set, still has the
// last word). A large session grows the heap by a gigabyte or more, and every 4 KB page of it
// first touched cost a page fault: opening 100,000 channels spent a quarter of its time in the
// kernel. jemalloc asks for huge pages for its memory where the system lets a program ask
// (transparent huge pages set to "madvise" or "always"); elsewhere nothing changes.
extern "C" {
extern const char *malloc_conf;
const char *malloc_conf = "thp:always,metadata_thp:auto";
}
#endif

int main(int argc, char **argv)
{
    return qMain(argc, argv);
}
