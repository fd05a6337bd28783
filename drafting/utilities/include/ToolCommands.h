#pragma once
// The tool commands of the plug-in (group qbGroup1) and the helpers they
// share: the arguments of the last menu-bar command and the conversion of a
// picked point from user to world coordinates.
#include <string>

namespace tessary {

// Registers the tool commands in group qbGroup1.
void registerToolCommands();

// Frees what the tool commands keep from one run to the next (the rotation
// source); the plug-in calls it when it unloads.
void releaseToolCommands();

// The triangle-mesh development command that qbDevelopTriMesh runs.
void runDevelopTriMesh();

// The whole text of the last menu-bar command, empty when none was chosen
// (or when the bridge keeps no menu bar).
std::wstring lastMenuCommandText();

// The text after the first blank of the last menu-bar command, white space
// at its start removed; empty when the text is empty, has no blank, begins
// with one, or when its first word is not the command's name (compared
// without case). The first form asks for the running tool command.
std::wstring lastMenuCommandArguments();
std::wstring lastMenuCommandArguments(const std::wstring& commandName);

// The name of the tool command that is running, empty outside one.
std::wstring runningToolCommand();

// Converts the point in place from the user to the world coordinate system;
// true when the host converted it.
bool ucsToWcs(double point[3]);

}  // namespace tessary
