#pragma once

#include "app/ReachMap.h"

#include <QColor>
#include <QLocale>
#include <QString>

namespace quorvel::ReachTexts {

// The colour of a step of the SNR scale (snrStep), weakest first; grey for a report without SNR.
QColor stepColour(int step);
// The legend's name of a step: "≤ −20 dB", "−19 … −15 dB", …, "≥ −4 dB".
QString stepName(int step);

// The following texts are in the interface language of the moment they are made.
QString title();          // the window's title
QString allBands();       // the band chooser's entry for every band
QString allModes();       // the mode chooser's entry for every mode
QString bandChooserName();
QString modeChooserName();
QString legendName();
QString ringedName();     // the legend's entry of the ring around a two-way match
QString summaryName();
// "42 stations · 17 entities · farthest: K1ABC, ≈ 6.123 km, 291° · median SNR −12 dB"; the
// farthest needs the own locator, the median an SNR.
QString summary(const Reach &reach, const QLocale &locale = QLocale());
// What hovering a dot shows: call, entity, SNR, distance, bearing and age.
QString toolTip(const ReachStation &station, const QLocale &locale = QLocale());

} // namespace quorvel::ReachTexts
