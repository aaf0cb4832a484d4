// The flight probe's AI flights part (FlightProbeAI.cpp): its start with each flight, and its
// step once a frame, the frame counted from 1.
#pragma once

void e2eAiShowsBegin();
void e2eAiShowsFrame(int frame);
