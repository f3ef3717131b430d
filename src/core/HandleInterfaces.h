// Handle interfaces of the four filter families.
//
// A handle given to a caller is the address of the filter object seen as its
// family's interface.  All four interfaces share one polymorphic root so that
// any handle value can be turned back into an object by a checked dynamic
// cast: a handle of another family then converts to null instead of to a
// misread object.
#pragma once

namespace vrx {

class vVRX_Handle {
public:
    virtual ~vVRX_Handle() = default;
};

class vVRX_HDbin : public vVRX_Handle {
public:
    ~vVRX_HDbin() override = default;
};

class vVRX_AAS : public vVRX_Handle {
public:
    ~vVRX_AAS() override = default;
};

class vVRX_ADE : public vVRX_Handle {
public:
    ~vVRX_ADE() override = default;
};

class vVRX_CF : public vVRX_Handle {
public:
    ~vVRX_CF() override = default;
};

}  // namespace vrx
