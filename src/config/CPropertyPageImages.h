#pragma once

#include "config/CPropertyPage.h"
#include "database/DatabaseLimit.h"

namespace config {

// The "Images" page: automatic downloads and their interval, how pictures are
// fitted, and the one limit of the image database; "Delete completely" empties
// the database at once.
class CPropertyPageImages : public CPropertyPage {
    Q_OBJECT

public:
    enum ControlId {
        kMaxImagesField = 1000,
        kMaxAgeField = 1001,
        kMaxSizeField = 1002,
        kDeleteAll = 1003,
        kLimitCount = 1012,
        kLimitAge = 1013,
        kInterval = 1014,
        kIntervalValue = 1015,
        kNoAutoDownload = 1016,
        kScaleLow = 1017,
        kScaleHigh = 1019,
        kScaleMiddle = 1020,
        kDays = 1022,
        kMaxImagesUpDown = 1032,
        kMaxAgeUpDown = 1033,
        kMaxSizeUpDown = 1034,
        kLimitSize = 1041,
        kImagesLabel = 1043,
        kDaysLabel = 1044,
        kMegabytesLabel = 1045,
        kRestrict = 1047,
        kStretch = 1048,
        kStretchOnly20 = 1049,
        kFullScreen = 1050,
    };

    explicit CPropertyPageImages(QWidget* parent = nullptr);

    // The database limit the controls choose as they stand, stored or not. A
    // field that holds no number counts with the value last accepted.
    database::DatabaseLimit CurrentLimit() const;

signals:
    // "Delete completely" emptied the image database.
    void databaseDeleted();

protected:
    void OnInitDialog() override;
    void ApplyRules() override;
    // The number fields of the three limits, with their up-down controls and
    // units, move right as one column until the longest limit text fits before it.
    void ArrangeForTexts() override;

private:
    void OnDeleteAll();
    void OnSliderMoved();

    int m_noAutoDownload = 0;
    int m_updateInterval = 0;
    int m_fullScreen = 0;
    int m_stretch = 0;
    int m_stretchOnly20 = 0;
    int m_restrict = 0;
    int m_limitCount = 0;
    int m_maxImages = 0;
    int m_limitAge = 0;
    int m_maxAge = 0;
    int m_limitSize = 0;
    int m_maxMegabytes = 0;
};

}
