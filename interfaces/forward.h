// Classes that cross module boundaries only by pointer. Their owners (the common library,
// the shell, the object base, the graphics engine, the mission core) define them.
#pragma once

// Common library values. Positions are world metres in doubles; vectors are floats;
// matrices hold the rows right, forward, up.
class VectorClass;
class PositionClass;
class Position2Class;
class MatrixClass;
class DateClass;
class TimeClass;
class TextStyleClass;

// Shell.
class IniFileClass;

// Object base.
class BaseObjectClass;
