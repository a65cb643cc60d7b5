// Nothing is thrown across the C interface: an unexpected failure inside an export becomes a
// result code.
#pragma once

#include <cstdint>
#include <exception>

#include "ErrorReport.h"

namespace velquist {

inline constexpr std::uint8_t kInternalFailure = 28;  // "28-Other Error"

template <typename Body>
std::uint8_t Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        ReportError(error.what());
    } catch (...) {
        ReportError("unexpected failure");
    }
    return kInternalFailure;
}

}  // namespace velquist
