/*
 * Makes the per-launch key and the page script that carries it, the two halves of a command call
 * from a page. In the page, invoke turns its arguments into JSON or base64 text, posts them with
 * the key, and settles its promise from the reply. Bytes become text 0x8000 at a time because each
 * one is an argument to String.fromCharCode and engines limit how many a call may take; 70000
 * bytes need three rounds. The script defines nothing when the message channel is absent, so the
 * handler has to be registered before a page loads.
 */
#include "framework/gtk/bridge_script.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "framework/scheme.hpp"

namespace framework::gtk {

// The template spells this name out itself, so changing only the constant stops the build instead
// of leaving native code calling a function no page has.
static_assert(kInvokeExpression == "window.__tovinShell.invoke",
              "the bridge script below defines window.__tovinShell.invoke");

namespace {

// Everything the bridge calls is captured before any page script runs, so a
// page that replaces a built-in later cannot watch a message (and its key) go
// by. The message is an object literal, which defines its members and never
// runs a setter a page may have put on Object.prototype.
constexpr std::string_view kTemplate = R"js((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers['@NAME@'];
  if (!channel) { return; }
  var key = '@KEY@';
  var apply = Reflect.apply;
  var post = channel.postMessage;
  var then = Promise.prototype.then;
  var slice = String.prototype.slice;
  var PromiseType = Promise;
  var ArrayBufferType = ArrayBuffer;
  var BytesType = Uint8Array;
  var isView = ArrayBuffer.isView;
  var subarray = Uint8Array.prototype.subarray;
  var fromCharCode = String.fromCharCode;
  var encodeBase64 = window.btoa;
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  var toText = String;
  var freeze = Object.freeze;
  var define = Object.defineProperty;
  function reason(error) {
    return error && typeof error.message === 'string' ? error.message : toText(error);
  }
  // Script messages carry no typed arrays, so bytes travel as base64 text.
  function base64(view) {
    var text = '';
    for (var at = 0; at < view.length; at += 0x8000) {
      text += apply(fromCharCode, null, apply(subarray, view, [at, at + 0x8000]));
    }
    return apply(encodeBase64, window, [text]);
  }
  function invoke(command, args) {
    return new PromiseType(function (resolve, reject) {
      try {
        var bytes = null;
        var json = null;
        if (args instanceof ArrayBufferType) {
          bytes = base64(new BytesType(args));
        } else if (isView(args)) {
          bytes = base64(new BytesType(args.buffer, args.byteOffset, args.byteLength));
        } else {
          json = stringify(args === undefined ? {} : args);
          if (json === undefined) { json = 'null'; }
        }
        var message = { key: key, cmd: toText(command), args: json, bytes: bytes };
        apply(then, apply(post, channel, [message]), [function (reply) {
          try {
            var value = parse(apply(slice, reply, [1]));
            if (reply[0] === '1') { resolve(value); } else { reject(value); }
          } catch (error) {
            reject(reason(error));
          }
        }, function (error) { reject(reason(error)); }]);
      } catch (error) {
        reject(reason(error));
      }
    });
  }
  define(window, '__tovinShell', {
    value: freeze({ invoke: invoke }),
    enumerable: false, writable: false, configurable: false
  });
})();
)js";

// The search resumes after the inserted text, so a value that contains its own placeholder cannot
// loop forever. `placeholder` must not be empty, since an empty string is found at every position.
void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

}  // namespace

Result<std::string> make_bridge_key() {
    std::array<unsigned char, 16> bits{};
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from `filled` until all 16 are there. A partly filled key is never returned.
    while (filled < bits.size()) {
        const ssize_t got = getrandom(bits.data() + filled, bits.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(std::string("cannot make the page bridge key: ") + std::strerror(errno),
                        "Gtk");
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string key;
    key.reserve(bits.size() * 2);
    // High half first: the byte 0xa7 becomes "a7", and 16 bytes give 32 digits.
    for (unsigned char bit : bits) {
        key.push_back(kDigits[bit >> 4]);
        key.push_back(kDigits[bit & 0x0f]);
    }
    return key;
}

// The key goes into a quoted JavaScript string without escaping. That holds for the hex digits of
// make_bridge_key, but a key with a quote or backslash would break the script.
std::string bridge_script(std::string_view key) {
    std::string script(kTemplate);
    replace_all(script, "@NAME@", kMessageHandlerName);
    replace_all(script, "@KEY@", key);
    return script;
}

}  // namespace framework::gtk
