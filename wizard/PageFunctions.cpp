// Calling the page's script functions with values, never script text.
#include "PageFunctions.h"

#include <string>

void CallPageFunction(WebKitWebView* view, const PageCall& call)
{
    // FUNCTION(a0, a1, ...) with a0, a1, ... the arguments by name.
    std::string body = call.function + "(";
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    for (size_t i = 0; i < call.args.size(); ++i) {
        const std::string name = "a" + std::to_string(i);
        body += (i ? ", " : "") + name;
        g_variant_builder_add(&arguments, "{sv}", name.c_str(), g_variant_new_string(call.args[i].c_str()));
    }
    body += ");";
    // A page without the function gets nothing; the error is not wanted.
    webkit_web_view_call_async_javascript_function(view, body.c_str(), static_cast<gssize>(body.size()),
                                                   g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
                                                   nullptr, nullptr);
}
