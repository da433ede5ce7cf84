// How an operation that may ask the user ended: a refusal by the user is not a failure, so
// callers say nothing more when it was cancelled.
#pragma once

enum class HXOutcome { Done, Failed, Cancelled };
