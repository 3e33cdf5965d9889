#pragma once

#include <string>

namespace online {

// The weather report of the feed's first station. Values are kept exactly as the
// server sends them, units included; an absent value is an empty string.
struct CWeatherRecord {
    std::string station;   // the station element's text
    std::string stationId; // its id attribute
    std::string time;      // TIME
    std::string wind;      // WIND
    std::string windSpeed; // WINDSPEED
    std::string temp;      // TEMP
    std::string humidity;  // HUMI
    std::string feelsLike; // FEEL
    std::string pressure;  // ALTI
    std::string clouds;    // CLOUDS
    std::string visibility; // VIS
    std::string reserved;  // always empty

    void Clear() { *this = CWeatherRecord{}; }
};

}
