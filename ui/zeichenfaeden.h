// Qt's own threads for drawing, started while threads can still start.
#pragma once

// Qt's raster engine splits a large fill among the threads of the global thread pool and waits
// until all parts are done; a pool thread that cannot start (a process limit that a run's
// threads have used up) leaves its part undone and the window waiting for ever. The pool's few
// threads are therefore started here, at start-up, and kept, so that no fill ever needs a new
// one. Returns how many could be started.
int ZeichenfaedenStarten();
