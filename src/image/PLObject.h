#pragma once

// Root of the image library's classes: gives every object a virtual destructor and
// an empty hook that derived classes may use for self-checks.
class PLObject {
public:
    PLObject() = default;
    PLObject(const PLObject&) = default;
    PLObject& operator=(const PLObject&) = default;
    virtual ~PLObject() = default;

    virtual void AssertValid() const {}
};
