#pragma once
// Everything of the Foundation stand-in.

#include "platform/foundation/ns_bundle.hpp"
#include "platform/foundation/ns_dictionary.hpp"
#include "platform/foundation/ns_error.hpp"
#include "platform/foundation/ns_number.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/foundation/ns_user_defaults.hpp"
