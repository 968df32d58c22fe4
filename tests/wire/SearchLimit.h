// The search's idle limit, for the tests that run a search themselves.
#pragma once

// As the finder's searches use it (SearchLimit.cpp holds it to theirs).
constexpr unsigned long kSearchMs = 3000;
