#pragma once

// Built with AddressSanitizer (scripts/test-sanitized): everything runs several times slower, so a
// test that explores or waits chooses a smaller size by this.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitizedBuild = true;
#elif defined(__has_feature)
inline constexpr bool sanitizedBuild = __has_feature(address_sanitizer);
#else
inline constexpr bool sanitizedBuild = false;
#endif
