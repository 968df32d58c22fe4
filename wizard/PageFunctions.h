// Calls of the page's script functions in the wizard's web view. The
// function is one the wizard names; its arguments reach the page as values,
// with no script text built from them.
#pragma once

#include <webkit/webkit.h>

#include "core/PageCall.h"

void CallPageFunction(WebKitWebView* view, const PageCall& call);
