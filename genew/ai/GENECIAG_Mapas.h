#pragma once
// The answer's markers on the conversation page: the "Mostrar SQL" buttons,
// places looked up on the geocoding service and the maps drawn for them.
// The HTML given is the Markdown converter's, so its texts come escaped.
#include <QHash>
#include <QString>

// Place (trimmed) → latitude "|" longitude, for each place found; the form
// keeps it while it lives, so each place is asked once.
using TGeocodedLocations = QHash<QString, QString>;

// "&", "<", ">", the double quote and "'" as character references.
QString EscapeHtml(const QString& Text);

// The text, trimmed and with "," read as the decimal point, as a number
// between Minimum and Maximum (both included), written with at most six
// decimals and "."; false (and Out empty) when it does not read or lies out.
bool ParseCoordinate(const QString& Text, QString& Out, double Maximum, double Minimum);

// Each SQL toggle marker as a "Mostrar SQL" button and its hidden panel with
// the statement laid out and escaped.
QString RenderSqlToggles(const QString& Html);

// The place's co-ordinates from the cache or, once found, from the geocoding
// service (then cached); false when it is empty or not found.
bool GeocodeAddress(const QString& Place, QString& Latitude, QString& Longitude, TGeocodedLocations& Found);

// Each place marker as a map marker when the place is found, else removed.
QString RenderMapAddresses(const QString& Html, TGeocodedLocations& Found);

// Each map marker with valid co-ordinates as an embedded map and a link to
// the map site; the others removed.
QString RenderMaps(const QString& Html);
