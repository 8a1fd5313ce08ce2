// The host context given to the plug-in once, at registration.
#pragma once

#include <string>

namespace tavrin {

// Only slots 25, 45 and 49 are used by the plug-in.  The reserved slots keep
// them at the positions the host defines; they have empty bodies so that a
// host needs to implement only what the plug-in calls.
class IHost {
public:
    virtual void reserved_slot_0() {}
    virtual void reserved_slot_1() {}
    virtual void reserved_slot_2() {}
    virtual void reserved_slot_3() {}
    virtual void reserved_slot_4() {}
    virtual void reserved_slot_5() {}
    virtual void reserved_slot_6() {}
    virtual void reserved_slot_7() {}
    virtual void reserved_slot_8() {}
    virtual void reserved_slot_9() {}
    virtual void reserved_slot_10() {}
    virtual void reserved_slot_11() {}
    virtual void reserved_slot_12() {}
    virtual void reserved_slot_13() {}
    virtual void reserved_slot_14() {}
    virtual void reserved_slot_15() {}
    virtual void reserved_slot_16() {}
    virtual void reserved_slot_17() {}
    virtual void reserved_slot_18() {}
    virtual void reserved_slot_19() {}
    virtual void reserved_slot_20() {}
    virtual void reserved_slot_21() {}
    virtual void reserved_slot_22() {}
    virtual void reserved_slot_23() {}
    virtual void reserved_slot_24() {}
    virtual std::string output_dir() = 0;  // slot 25: output root, used unchanged as a path prefix
    virtual void reserved_slot_26() {}
    virtual void reserved_slot_27() {}
    virtual void reserved_slot_28() {}
    virtual void reserved_slot_29() {}
    virtual void reserved_slot_30() {}
    virtual void reserved_slot_31() {}
    virtual void reserved_slot_32() {}
    virtual void reserved_slot_33() {}
    virtual void reserved_slot_34() {}
    virtual void reserved_slot_35() {}
    virtual void reserved_slot_36() {}
    virtual void reserved_slot_37() {}
    virtual void reserved_slot_38() {}
    virtual void reserved_slot_39() {}
    virtual void reserved_slot_40() {}
    virtual void reserved_slot_41() {}
    virtual void reserved_slot_42() {}
    virtual void reserved_slot_43() {}
    virtual void reserved_slot_44() {}
    virtual std::string language() = 0;    // slot 45: "Chinese" selects the Chinese comments
    virtual void reserved_slot_46() {}
    virtual void reserved_slot_47() {}
    virtual void reserved_slot_48() {}
    // slot 49: an error of the plug-in, with the source position of the report
    virtual void report_error(const char* message, const char* detail,
                              const char* source_file, int line) = 0;

protected:
    IHost() = default;
    IHost(const IHost&) = default;
    IHost& operator=(const IHost&) = default;
    ~IHost() = default;
};

}  // namespace tavrin
