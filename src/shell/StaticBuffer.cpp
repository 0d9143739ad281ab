/*
 * Defines the one shared buffer, which exists until the program exits.
 */
#include "shell/StaticBuffer.h"

CStaticBuffer g_StaticBuffer;

CStaticBuffer::~CStaticBuffer() = default;
