/* The lengths of the translator's output file that the copy policy relies on. Plain C, so that
   the benchmark's reference driver and the stand-in tools take them from here too. */
#ifndef TACTWRAP_EMBOSSER_LAYOUT_H
#define TACTWRAP_EMBOSSER_LAYOUT_H

enum {
    /* The translator's header before its reset bytes. */
    embosserHeaderBeforeReset = 724,
    /* Reset bytes when the configuration names no reset sequence. */
    embosserDefaultResetCount = 3,
    /* The trailer at the end of the file: only the last copy may carry it. */
    embosserTrailerSize = 7
};

#ifdef __cplusplus
/* The header with its reset bytes: only the first copy may carry it. */
constexpr int embosserHeaderWithReset(int resetCount) {
    return embosserHeaderBeforeReset + resetCount;
}
#endif

#endif
