#pragma once
// Scripted runs of the program (the end-to-end tests): what the environment
// asks for instead of a user at the keyboard. Without those variables
// nothing here acts.

class TInfoMain;
class TSysLogin;

// LARK_MSGBOX_LOG names a file: message boxes are written there, one per
// line, and answered with their default button instead of being shown.
void InstallScriptedMessageBoxes();

// LARK_LOGIN_SCRIPT on a login form as it shows: "cancel", or
// "login:USER:PASSWORD" on the server LARK_LOGIN_SERVER ("host:port").
void RunLoginScript(TSysLogin *form);

// LARK_MAIN_SCRIPT's steps on the main window once it is up.
void StartMainScript(TInfoMain *main);
