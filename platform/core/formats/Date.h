#pragma once
// core::Date: a point in time as seconds since 1970-01-01 00:00:00 UTC.

namespace core {

struct Date {
    double secondsSince1970 = 0;

    static Date now();
    static Date distantFuture() { return Date{64092211200.0}; }  // year 4001
    static Date distantPast() { return Date{-62135769600.0}; }   // year 1
    Date addingSeconds(double s) const { return Date{secondsSince1970 + s}; }
    double secondsSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }

    friend bool operator==(Date a, Date b) { return a.secondsSince1970 == b.secondsSince1970; }
    friend bool operator<(Date a, Date b) { return a.secondsSince1970 < b.secondsSince1970; }
};

}  // namespace core
