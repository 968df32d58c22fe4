// Holds the tests' search limit to the finder's own. Apart from the
// fixture: the finder's header names a function as the test kit names a
// record.
#include "LANCamFinder.h"
#include "SearchLimit.h"

static_assert(kSearchMs == CLANCamFinder::kSearchTimeMs, "the tests search as the finder does");
