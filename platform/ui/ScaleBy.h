#pragma once
// Scaling a form by M/D: every position and size of its controls (the edges
// scaled, so neighbours stay neighbours), their size limits, and the font
// of the form and of every control (each then holds its own). Controls a
// layout places keep their places; Qt's own inner widgets are not touched.
class QWidget;

// A × B / C with the product in 64 bits, rounded to the nearest integer,
// halves away from zero; -1 when C is 0.
int MulDiv(int A, int B, int C);

void ScaleBy(QWidget* Form, int M, int D);
