/*
 * Registers the class shared by all blocks; its dealloc forwards to the dispose function each
 * block stored when it was constructed.
 */
#include "platform/objc/block.hpp"

#include "platform/objc/builtin_class.hpp"

namespace platform::objc {
namespace {

void block_dealloc(id self, SEL) {
    static_cast<BlockBase*>(self)->dispose();
}

}  // namespace

Class block_class() {
    // With no constructor given, objc_alloc answers nullptr for this class.
    static Class cls = define_builtin_class("NSBlock", nsobject_class(),
                                            reinterpret_cast<IMP>(&block_dealloc), nullptr);
    return cls;
}

}  // namespace platform::objc
