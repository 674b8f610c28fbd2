#pragma once

#include <QWidget>

#include <functional>

// Runs action on the next modal dialog once it is on screen (polled every
// 10 ms from the event loop, so it works while exec() blocks the test).
void whenModal(std::function<void(QWidget*)> action);
