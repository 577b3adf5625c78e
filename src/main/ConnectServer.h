#pragma once
#include <QString>

// "domlar --connect-server HOST": asks for the password of the agency's database
// server (on the terminal the program was started from, else in a dialog), and
// when it passes, makes this desk work on the server. False when the user gave up
// or the desk could not be set up (the user has been told why).
bool connectDeskToServer(const QString &host, const QString &programFolder);
