/*
 * Serves pages and files to WebKit from the BackendHost's assets. register_asset_scheme ties the
 * scheme to on_asset_request, which reduces each address to a decoded path through asset_path_of,
 * asks the host for it and answers through finish with either the bytes or a 404. The host is
 * handed to WebKit as a bare pointer, so it must outlive the requests.
 */
#include "framework/gtk/asset_scheme.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/backend.hpp"
#include "framework/gtk/gobject_ptr.hpp"
#include "framework/scheme.hpp"
#include "url/url.hpp"

namespace framework::gtk {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Asset paths are stored as plain text; addresses carry them percent-encoded.
std::string percent_decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist and be hex, otherwise the percent sign stays: %41 becomes A,
        // while %zz or a final %4 passes through unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

void finish(WebKitURISchemeRequest* request, GBytes* bytes, guint status, const char* reason,
            const char* content_type) {
    // The stream takes its own reference to bytes, so the caller still has to drop its own after
    // this returns.
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
    webkit_uri_scheme_response_set_status(response.get(), status, reason);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void answer_not_found(WebKitURISchemeRequest* request) {
    static constexpr char kBody[] = "Not Found";
    // Minus one leaves out the terminating zero, so the body is 9 bytes.
    GBytes* bytes = g_bytes_new_static(kBody, sizeof kBody - 1);
    finish(request, bytes, 404, "Not Found", "text/plain");
    g_bytes_unref(bytes);
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& host = *static_cast<BackendHost*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const auto path = asset_path_of(uri ? uri : "");
    auto asset = path ? host.asset(*path) : std::nullopt;
    if (!asset) {
        answer_not_found(request);
        return;
    }
    // The stream reads the served bytes where they are; they go with the GBytes.
    auto* owned = new std::vector<std::uint8_t>(std::move(asset->bytes));
    // The vector lives on the heap because WebKit may still be reading after this function has
    // returned.
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(),
        [](gpointer vector) { delete static_cast<std::vector<std::uint8_t>*>(vector); }, owned);
    finish(request, bytes, 200, "OK", asset->mime_type.c_str());
    g_bytes_unref(bytes);
}

}  // namespace

std::optional<std::string> asset_path_of(std::string_view uri) {
    const auto address = url::parse(uri);
    // Another scheme or host, a port or an opaque path yields nullopt, which on_asset_request
    // answers with 404.
    if (!address || address->scheme() != kAssetScheme || !address->host() ||
        address->host()->text != kAssetHost || address->port() || address->has_opaque_path()) {
        return std::nullopt;
    }
    // Decoding comes after parsing, so an encoded %3F becomes a question mark within the path
    // instead of starting a query.
    return percent_decode(address->path());
}

void register_asset_scheme(WebKitWebContext* context, BackendHost& host) {
    const std::string scheme(kAssetScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_asset_request, &host,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure here means that https pages can include the scheme without mixed content warnings;
    // the next call lets CORS requests reach it.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace framework::gtk
