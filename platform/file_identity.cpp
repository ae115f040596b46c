#include "file_identity.h"

#include <algorithm>

namespace platform {
namespace {

bool trusted(const file_identity& file) {
    const auto all = [&](std::uint8_t value) {
        return std::all_of(file.id.begin(), file.id.end(),
                           [&](std::uint8_t b) { return b == value; });
    };
    return file.unique_ids && !all(0) && !all(0xFF);
}

// ASCII letters compared without case, as Windows compares these prefixes.
bool starts_with_folded(std::wstring_view text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto fold = [](wchar_t c) {
            return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        };
        if (fold(text[i]) != fold(prefix[i])) {
            return false;
        }
    }
    return true;
}

// After \\server\: the server's pipes and mail slots are no share of files.
bool is_remote_device(std::wstring_view after_server_slashes) {
    const std::size_t slash = after_server_slashes.find(L'\\');
    if (slash == std::wstring_view::npos) {
        return false;
    }
    const std::wstring_view share = after_server_slashes.substr(slash + 1);
    return starts_with_folded(share, L"pipe\\") || starts_with_folded(share, L"mailslot\\");
}

} // namespace

identity_verdict compare_identities(const file_identity& a, const file_identity& b) {
    if (!trusted(a) || !trusted(b) || a.from_file_id_info != b.from_file_id_info) {
        return identity_verdict::unknown;
    }
    return a.volume == b.volume && a.id == b.id ? identity_verdict::same
                                                : identity_verdict::different;
}

bool is_device_path(std::wstring_view full) {
    // \\?\ and \??\ hand the rest to the system untouched; \\.\ after
    // the usual tidying, so \\.\C:\ and \\.\UNC\ reach files as they do.
    const bool local_device = full.starts_with(L"\\\\.\\");
    const bool verbatim =
        local_device || full.starts_with(L"\\\\?\\") || full.starts_with(L"\\??\\");
    if (!verbatim) {
        return full.starts_with(L"\\\\") && is_remote_device(full.substr(2));
    }
    const std::wstring_view rest = full.substr(4);
    if (starts_with_folded(rest, L"UNC\\")) {
        return is_remote_device(rest.substr(4));
    }
    // \\.\C: alone is the volume itself, a device; a path on it is a file.
    const bool drive =
        rest.size() >= 2 && rest[1] == L':' &&
        ((rest[0] >= L'A' && rest[0] <= L'Z') || (rest[0] >= L'a' && rest[0] <= L'z')) &&
        (!local_device || (rest.size() > 2 && (rest[2] == L'\\' || rest[2] == L'/')));
    if (drive || starts_with_folded(rest, L"Volume{")) {
        return false;
    }
    // Below the object root, only the pipe and mail slot file systems are devices.
    if (starts_with_folded(rest, L"GLOBALROOT\\")) {
        return starts_with_folded(rest, L"GLOBALROOT\\Device\\NamedPipe\\") ||
               starts_with_folded(rest, L"GLOBALROOT\\Device\\Mailslot\\");
    }
    return true; // pipe\..., mailslot\..., NUL, CON, COM1...
}

} // namespace platform
