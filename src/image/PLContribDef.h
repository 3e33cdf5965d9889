#pragma once

// A resampling kernel: its width in source pixels and its value at distance x.
class PLContribDef {
public:
    explicit PLContribDef(double width) : m_width(width) {}
    virtual ~PLContribDef() = default;

    double GetWidth() const { return m_width; }
    virtual double Filter(double x) const = 0;

private:
    double m_width;
};
