/*
 * Checks the small Objective-C runtime through its C-style functions: class pairs, method lookup,
 * reference counts, instance variables and protocols. Most tests follow the same path: allocate a
 * pair below NSObject, add to it, register it, then make an instance and send to it. Registration
 * is the turning point, since it makes a class visible by name, allows instances and fixes the
 * layout. Registered classes mostly stay in the table for the rest of the process.
 */
#include "platform/objc/runtime.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/objc/block.hpp"

namespace objc = platform::objc;

namespace {

// Each test declares its classes under names of its own: the class table is process-wide.
std::string unique_name(std::string_view base) {
    // One counter serves all base names, so "Base" and "Derived" may become "Base2" and
    // "Derived3". It keeps counting when tests are repeated in one process, so a name does not
    // come back.
    static int counter = 0;
    return std::string(base) + std::to_string(++counter);
}

// Counts across the whole process, so a test sets it to 0 before it makes its object.
int dealloc_calls = 0;

// Counts the call and passes it on to the superclass, which frees the memory, so self must not be
// touched afterwards. The superclass is taken from the object's own class. That suits instances of
// the very class that adds this method; in a subclass, the lookup would land here again.
void counting_dealloc(objc::id self, objc::SEL sel) {
    ++dealloc_calls;
    objc::objc_super super{self, objc::class_getSuperclass(objc::object_getClass(self))};
    objc::objc_msgSendSuper<void>(&super, sel);
}

// Two implementations with different results, so the value alone tells which one a send has
// reached.
int answer_42(objc::id, objc::SEL) {
    return 42;
}
int answer_7(objc::id, objc::SEL) {
    return 7;
}

TEST(Runtime, BuiltInClassesAreKnownByName) {
    for (const char* name :
         {"NSObject", "NSString", "NSNumber", "NSDictionary", "NSError", "NSBundle",
          "NSUserDefaults", "UNUserNotificationCenter", "UNNotificationSettings",
          "UNMutableNotificationContent", "UNNotificationContent", "UNNotificationSound",
          "UNNotificationRequest", "UNNotification", "UNNotificationResponse"}) {
        objc::Class cls = objc::objc_getClass(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(objc::class_getName(cls), name);
    }
    // A name that the runtime does not provide answers null, so callers can test for a class
    // before using it.
    EXPECT_EQ(objc::objc_getClass("NSArray"), nullptr);
}

TEST(Runtime, ClassPairIsRefusedForATakenName) {
    const std::string name = unique_name("TakenName");
    objc::Class root = objc::objc_getClass("NSObject");
    objc::Class first = objc::objc_allocateClassPair(root, name, 0);
    ASSERT_NE(first, nullptr);
    // Taken already while the pair is not registered, and not yet found by name.
    EXPECT_EQ(objc::objc_allocateClassPair(root, name, 0), nullptr);
    EXPECT_EQ(objc::objc_getClass(name), nullptr);
    objc::objc_registerClassPair(first);
    EXPECT_EQ(objc::objc_getClass(name), first);
    EXPECT_EQ(objc::objc_allocateClassPair(root, name, 0), nullptr);
    EXPECT_EQ(objc::objc_allocateClassPair(root, "NSString", 0), nullptr);

    // Disposing frees the name again.
    objc::objc_disposeClassPair(first);
    EXPECT_EQ(objc::objc_getClass(name), nullptr);
    objc::Class again = objc::objc_allocateClassPair(root, name, 0);
    EXPECT_NE(again, nullptr);
    objc::objc_disposeClassPair(again);
}

// The superclass itself is refused here: the new name is unused, so a name clash cannot be the
// reason for the null.
TEST(Runtime, BuiltInClassesOtherThanTheRootCannotBeSubclassed) {
    EXPECT_EQ(objc::objc_allocateClassPair(objc::objc_getClass("NSString"),
                                           unique_name("StringChild"), 0),
              nullptr);
}

TEST(Runtime, MethodsAreFoundThroughSuperclassesAndAddedOncePerClass) {
    objc::Class base =
        objc::objc_allocateClassPair(objc::objc_getClass("NSObject"), unique_name("Base"), 0);
    const objc::SEL answer = objc::sel_registerName("answer");
    // Selectors are unique for each name. The second string is put together at run time, so equal
    // text at another address must still give the same selector.
    EXPECT_EQ(answer, objc::sel_registerName(std::string("ans") + "wer"));
    ASSERT_TRUE(
        objc::class_addMethod(base, answer, reinterpret_cast<objc::IMP>(&answer_42), "i@:"));
    // A second add to the same class is refused and leaves the first implementation in place, as
    // the 42 below confirms.
    EXPECT_FALSE(
        objc::class_addMethod(base, answer, reinterpret_cast<objc::IMP>(&answer_7), "i@:"));
    objc::objc_registerClassPair(base);

    objc::Class derived = objc::objc_allocateClassPair(base, unique_name("Derived"), 0);
    objc::objc_registerClassPair(derived);
    objc::id object = objc::objc_alloc(derived);
    // The derived class has no method of its own yet, so the lookup climbs to the base class.
    EXPECT_EQ(objc::msg_send<int>(object, answer), 42);
    EXPECT_EQ(objc::class_getMethodTypeEncoding(derived, answer), "i@:");

    // A subclass may override what it inherits; the superclass keeps its own.
    EXPECT_TRUE(
        objc::class_addMethod(derived, answer, reinterpret_cast<objc::IMP>(&answer_7), "i@:"));
    // The override was added after the class was registered and after this object had already
    // answered 42, so an earlier lookup must not stick.
    EXPECT_EQ(objc::msg_send<int>(object, answer), 7);
    // The lookup starts at the class named here while the receiver stays the same object. That is
    // how an override reaches the version it replaced.
    objc::objc_super super{object, base};
    EXPECT_EQ(objc::objc_msgSendSuper<int>(&super, answer), 42);

    EXPECT_EQ(objc::class_getMethodImplementation(derived, objc::sel_registerName("missing")),
              nullptr);
    EXPECT_EQ(objc::msg_send<int>(nullptr, answer), 0);  // a send to nil answers zero
    objc::objc_release(object);
}

// The count goes from 1 to 2 and back to 1 with no dealloc, and the last release brings it to 0
// and runs dealloc. The class's own version runs first and hands on to the root.
TEST(Runtime, ReleaseAtZeroRunsTheClassDeallocOnceAndItChainsToTheRoot) {
    objc::Class cls =
        objc::objc_allocateClassPair(objc::objc_getClass("NSObject"), unique_name("Counted"), 0);
    objc::class_addMethod(cls, objc::sel_dealloc(), reinterpret_cast<objc::IMP>(&counting_dealloc),
                          "v@:");
    objc::objc_registerClassPair(cls);

    dealloc_calls = 0;
    objc::id object = objc::objc_alloc(cls);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(objc::objc_retainCount(object), 1u);
    EXPECT_EQ(objc::objc_retain(object), object);
    EXPECT_EQ(objc::objc_retainCount(object), 2u);
    objc::objc_release(object);
    EXPECT_EQ(dealloc_calls, 0);
    EXPECT_EQ(objc::objc_retainCount(object), 1u);
    // NSObject's dealloc frees the memory: the sanitizer build catches a leak or a double free.
    objc::objc_release(object);
    EXPECT_EQ(dealloc_calls, 1);
}

TEST(Runtime, InitThroughTheRootAnswersSelf) {
    objc::Class cls =
        objc::objc_allocateClassPair(objc::objc_getClass("NSObject"), unique_name("Plain"), 0);
    objc::objc_registerClassPair(cls);
    objc::id object = objc::objc_alloc(cls);
    // Sends init the way a subclass calls its superclass: the lookup begins at the root, although
    // the object is of the new class.
    objc::objc_super super{object, objc::objc_getClass("NSObject")};
    EXPECT_EQ(objc::objc_msgSendSuper<objc::id>(&super, objc::sel_init()), object);
    objc::objc_release(object);
}

// An unregistered class can still gain instance variables, so its instance size is not settled.
// Allocation answers null until then, and the unused pair is disposed by hand.
TEST(Runtime, AllocIsRefusedBeforeRegistration) {
    objc::Class cls =
        objc::objc_allocateClassPair(objc::objc_getClass("NSObject"), unique_name("Early"), 0);
    EXPECT_EQ(objc::objc_alloc(cls), nullptr);
    objc::objc_disposeClassPair(cls);
}

// Each variable starts at the end of the one before it, rounded up to its alignment, which is
// given as a power of two: 3 means 8. With a 16-byte header, "flag" is at 16, "pointer" moves from
// 17 to 24, "byte" is at 32, "word" moves from 33 to 36, and "wide" from 40 to 48.
TEST(Runtime, InstanceVariablesAreAlignedAndTheInstanceGrows) {
    struct Ivar {
        const char* name;
        std::size_t size;
        std::uint8_t log2_alignment;
        std::ptrdiff_t offset;
    };
    // The object header is 16 bytes (class pointer + count, padded).
    const std::ptrdiff_t header = static_cast<std::ptrdiff_t>(sizeof(objc::Object));
    const Ivar cases[] = {
        {"flag", 1, 0, header},         // right after the header
        {"pointer", 8, 3, header + 8},  // padded up to 8
        {"byte", 1, 0, header + 16},    // packed behind it
        {"word", 4, 2, header + 20},    // padded up to 4
        {"wide", 16, 4, header + 32},   // padded up to 16
    };
    objc::Class cls =
        objc::objc_allocateClassPair(objc::objc_getClass("NSObject"), unique_name("Layout"), 0);
    for (const Ivar& ivar : cases) {
        ASSERT_TRUE(objc::class_addIvar(cls, ivar.name, ivar.size, ivar.log2_alignment, "?"))
            << ivar.name;
    }
    EXPECT_FALSE(objc::class_addIvar(cls, "flag", 1, 0, "C"));  // name taken
    EXPECT_FALSE(objc::class_addIvar(cls, "empty", 0, 0, "C"));
    objc::objc_registerClassPair(cls);
    EXPECT_FALSE(objc::class_addIvar(cls, "late", 1, 0, "C"));  // fixed once registered

    for (const Ivar& ivar : cases) {
        objc::Ivar found = objc::class_getInstanceVariable(cls, ivar.name);
        ASSERT_NE(found, nullptr) << ivar.name;
        EXPECT_EQ(objc::ivar_getOffset(found), ivar.offset) << ivar.name;
    }
    // "wide" starts 32 bytes behind the header and is 16 long, so the instance ends at header +
    // 48.
    EXPECT_EQ(objc::class_getInstanceSize(cls), static_cast<std::size_t>(header + 48));
    EXPECT_EQ(objc::class_getInstanceVariable(cls, "late"), nullptr);

    // Instances are zeroed, and a subclass finds the ivars of its superclass.
    objc::Class sub = objc::objc_allocateClassPair(cls, unique_name("LayoutChild"), 0);
    ASSERT_TRUE(objc::class_addIvar(sub, "extra", 1, 0, "C"));
    objc::objc_registerClassPair(sub);
    // The subclass continues where its superclass ends, and inherited variables keep their
    // offsets. Code that has stored an offset for the superclass can thus use it on instances of
    // the subclass.
    EXPECT_EQ(objc::ivar_getOffset(objc::class_getInstanceVariable(sub, "extra")), header + 48);
    EXPECT_EQ(objc::ivar_getOffset(objc::class_getInstanceVariable(sub, "word")), header + 20);
    objc::id object = objc::objc_alloc(sub);
    const auto* bytes = reinterpret_cast<const unsigned char*>(object);
    // Covers the 48 inherited bytes and the one byte of "extra", padding included. The header is
    // left out because it holds the class pointer and the count.
    for (std::ptrdiff_t i = header; i < header + 49; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    objc::objc_release(object);
}

TEST(Runtime, KindOfTestsFollowTheSuperclassChain) {
    objc::Class root = objc::objc_getClass("NSObject");
    objc::Class parent = objc::objc_allocateClassPair(root, unique_name("Parent"), 0);
    objc::objc_registerClassPair(parent);
    objc::Class child = objc::objc_allocateClassPair(parent, unique_name("Child"), 0);
    objc::objc_registerClassPair(child);
    objc::Class other = objc::objc_allocateClassPair(root, unique_name("Other"), 0);
    objc::objc_registerClassPair(other);

    // An instance of the lowest class matches itself and each class above it, but not a sibling of
    // its parent, a built-in class off the chain, or anything at all when the object is null.
    objc::id object = objc::objc_alloc(child);
    EXPECT_TRUE(objc::object_isKindOfClass(object, child));
    EXPECT_TRUE(objc::object_isKindOfClass(object, parent));
    EXPECT_TRUE(objc::object_isKindOfClass(object, root));
    EXPECT_FALSE(objc::object_isKindOfClass(object, other));
    EXPECT_FALSE(objc::object_isKindOfClass(object, objc::objc_getClass("NSString")));
    EXPECT_FALSE(objc::object_isKindOfClass(nullptr, root));
    objc::objc_release(object);

    // The mutable content is a kind of content, not the other way round.
    objc::id content = objc::objc_alloc(objc::objc_getClass("UNMutableNotificationContent"));
    EXPECT_TRUE(objc::object_isKindOfClass(content, objc::objc_getClass("UNNotificationContent")));
    objc::objc_release(content);
}

// A class conforms to what it adopts itself and to what its superclasses adopt. Adding the same
// protocol twice, or a null one, answers false.
TEST(Runtime, ProtocolsAreKnownByNameAndInherited) {
    objc::Protocol* delegate = objc::objc_getProtocol("UNUserNotificationCenterDelegate");
    objc::Protocol* root = objc::objc_getProtocol("NSObject");
    ASSERT_NE(delegate, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(objc::objc_getProtocol("NSCopying"), nullptr);
    EXPECT_EQ(objc::objc_getProtocol(""), nullptr);

    objc::Class parent =
        objc::objc_allocateClassPair(objc::objc_getClass("NSObject"), unique_name("Adopter"), 0);
    EXPECT_TRUE(objc::class_addProtocol(parent, delegate));
    EXPECT_FALSE(objc::class_addProtocol(parent, delegate));
    EXPECT_FALSE(objc::class_addProtocol(parent, nullptr));
    objc::objc_registerClassPair(parent);
    objc::Class child = objc::objc_allocateClassPair(parent, unique_name("AdopterChild"), 0);
    objc::objc_registerClassPair(child);

    EXPECT_TRUE(objc::class_conformsToProtocol(child, delegate));
    EXPECT_TRUE(objc::class_conformsToProtocol(child, root));  // through NSObject
    // Adoption is inherited downwards only: the class above the adopter does not gain the
    // protocol.
    EXPECT_FALSE(objc::class_conformsToProtocol(objc::objc_getClass("NSObject"), delegate));
}

TEST(Runtime, BuiltInInstancesGoThroughTheirOwnDealloc) {
    // A block is a built-in object: releasing its last reference destroys its C++ state.
    objc::id block = objc::make_block<void()>([] {});
    EXPECT_TRUE(objc::object_isKindOfClass(block, objc::objc_getClass("NSObject")));
    objc::objc_release(block);
    // Classes without a default instance answer nil to alloc.
    EXPECT_EQ(objc::objc_alloc(objc::objc_getClass("UNUserNotificationCenter")), nullptr);
}

}  // namespace
