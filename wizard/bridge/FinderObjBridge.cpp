// The web-process half of the script bridge; WebKit loads this module into
// the wizard's web processes. Whenever a frame's window object is cleared
// (each page load, in the main frame and in every sub-frame) and the
// frame's document is one of the wizard's own pages, the frame's script
// gets a frozen FinderObj with the page methods. Each method checks its
// arguments and posts its name and them to the wizard's web view, where
// HTMLControl checks them again; an argument that is not what the method
// takes crosses as an empty tuple. Frames of any other origin get nothing:
// no FinderObj and no channel to post on.
#include <webkit/webkit-web-process-extension.h>

#include <cstring>

#include "core/BridgeCall.h"
#include "core/PageLocation.h"

namespace {

WebKitWebProcessExtension* theExtension = nullptr;

struct PageMethod {
    guint64 pageId;
    const BridgeMethodSpec* spec;
};

// A script value as the checks see it: a number, a text that is short
// enough and valid, or anything else.
ScriptValue ValueOf(JSCValue* value)
{
    if (jsc_value_is_number(value)) return jsc_value_to_double(value);
    if (!jsc_value_is_string(value)) return OtherValue{};
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    ScriptValue result = OtherValue{};
    if (size <= kMaxBridgeText && !std::memchr(text, '\0', size) && g_utf8_validate_len(text, size, nullptr))
        result = std::string(text, size);
    g_bytes_unref(bytes);
    return result;
}

// The argument as it crosses to the web view: what the method takes, or an
// empty tuple.
GVariant* CrossingValue(ArgumentKind kind, JSCValue* argument)
{
    const ScriptValue value = ValueOf(argument);
    if (!IsAcceptable(kind, value)) return g_variant_new_tuple(nullptr, 0);
    if (const double* number = std::get_if<double>(&value)) return g_variant_new_double(*number);
    return g_variant_new_string(std::get<std::string>(value).c_str());
}

void PostCall(GPtrArray* args, gpointer data)
{
    const auto* method = static_cast<const PageMethod*>(data);
    WebKitWebPage* page = webkit_web_process_extension_get_page(theExtension, method->pageId);
    if (!page) return;
    GVariantBuilder values;
    g_variant_builder_init(&values, G_VARIANT_TYPE("av"));
    for (guint i = 0; i < args->len && i < method->spec->argumentCount; ++i) {
        g_variant_builder_add(&values, "v",
                              CrossingValue(method->spec->arguments[i], JSC_VALUE(g_ptr_array_index(args, i))));
    }
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new(method->spec->scriptName, g_variant_builder_end(&values)), nullptr, nullptr,
        nullptr);
}

void Freeze(JSCContext* context, JSCValue* object)
{
    JSCValue* objectClass = jsc_context_get_value(context, "Object");
    JSCValue* result =
        jsc_value_object_invoke_method(objectClass, "freeze", JSC_TYPE_VALUE, object, G_TYPE_NONE);
    g_clear_object(&result);
    g_object_unref(objectClass);
}

void windowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    const char* uri = webkit_frame_get_uri(frame);
    if (!uri || !IsOwnPage(uri)) return;

    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* finderObj = jsc_value_new_object(context, nullptr, nullptr);
    for (const BridgeMethodSpec& spec : kBridgeMethods) {
        auto* method = new PageMethod{webkit_web_page_get_id(page), &spec};
        JSCValue* function = jsc_value_new_function_variadic(
            context, spec.scriptName, G_CALLBACK(PostCall), method,
            [](gpointer m) { delete static_cast<PageMethod*>(m); }, G_TYPE_NONE);
        jsc_value_object_define_property_data(finderObj, spec.scriptName, JSC_VALUE_PROPERTY_ENUMERABLE, function);
        g_object_unref(function);
    }
    Freeze(context, finderObj);
    JSCValue* global = jsc_context_get_global_object(context);
    jsc_value_object_define_property_data(global, "FinderObj", JSC_VALUE_PROPERTY_ENUMERABLE, finderObj);
    g_object_unref(global);
    g_object_unref(finderObj);
    g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(WebKitWebProcessExtension* extension)
{
    theExtension = extension;
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(windowObjectCleared), nullptr);
}
