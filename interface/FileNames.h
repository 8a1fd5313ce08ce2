// Names that Windows does not give to a file although they look like file
// names: asked by the plug-in, which refuses such a table on Windows, and by
// corvenda-gen, which refuses it before generating.
#pragma once

#include <string>

namespace tavrin {

// True for a path component that opens a device on Windows instead of a
// file: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any case, also
// with an extension ("nul.c", "Com1.txt") or with spaces before it.
inline bool is_device_name(const std::string& component) {
    std::string base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

// True for a path component that Windows would not keep as given: a device
// name, or a name ending in a dot or a space (Windows drops them, so that
// another file is meant).
inline bool is_unkept_on_windows(const std::string& component) {
    if (component.empty() || component == "." || component == "..") return false;
    return is_device_name(component) || component.back() == '.' || component.back() == ' ';
}

}  // namespace tavrin
